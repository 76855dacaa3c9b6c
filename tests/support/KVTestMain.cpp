// Main of every test executable: a real QApplication on the offscreen
// platform, and settings isolated per test.
#include <QApplication>
#include <gtest/gtest.h>

namespace kvtest {
void InstallSettingsIsolation();
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QEL"));
    QApplication::setApplicationName(QStringLiteral("KALVORA"));
    kvtest::InstallSettingsIsolation();
    return RUN_ALL_TESTS();
}
