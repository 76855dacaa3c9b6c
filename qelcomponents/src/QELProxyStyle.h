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

// Installs the style, the hint colour (aqua) and the keeping of hints on the
// application.
void gSetupApplicationHints();
