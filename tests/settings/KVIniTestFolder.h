/*
 * Gives each test an empty temporary folder as the project folder of a freshly reset global
 * TKVIniMgr, and resets it again in TearDown so no test inherits another's settings. File names
 * KALVORA.ini in that folder; WriteFile writes it raw and FileBytes reads it, giving empty bytes
 * when it cannot be opened.
 */
#pragma once

#include "src/settings/KVIniMgr.h"
#include "tests/support/KVInstalledProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A project folder of the test's own that fresh project settings point at;
// the settings are reset afterwards.
class TIniTestFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        gKVIniMgr() = TKVIniMgr();
        gKVIniMgr().SetProjectFolder(FDir.path());
    }
    void TearDown() override { gKVIniMgr() = TKVIniMgr(); }
    QString File() const { return QDir(FDir.path()).filePath(QStringLiteral("KALVORA.ini")); }
    void WriteFile(const QByteArray &aText)
    {
        QFile f(File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aText);
    }
    QByteArray FileBytes() const
    {
        QFile f(File());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TInstalledProgram FProgram;
    QTemporaryDir FDir;
};
