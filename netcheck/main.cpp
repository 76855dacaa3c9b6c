// QEL_NetCheck: tells the user of KALVORA about newer versions and known
// errors of the running version, from the maker's update service.
#include "netcheck/src/FFormMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QEL_NetCheck"));
    return gRunNetCheck(QApplication::arguments().mid(1));
}
