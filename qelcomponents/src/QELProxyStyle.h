#pragma once

#include <QProxyStyle>

// Application style: hints appear after one second and stay until the mouse
// leaves the control.
class TQELProxyStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint aHint, const QStyleOption *aOption = nullptr, const QWidget *aWidget = nullptr,
                  QStyleHintReturn *aReturnData = nullptr) const override;
};

// Installs the style and the hint colour (aqua) on the application.
void gSetupApplicationHints();
