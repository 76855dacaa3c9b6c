#pragma once

#include <QString>

#include <memory>

class TfrmKALVORAMain;

namespace kvtest {

// The shipped workbook of message aNameMessage (64 example, 65 template) of
// the running program, copied writable into aFolder as aName, with an empty
// settings file and module library beside it (so that opening it asks
// nothing about them); returns its path.
QString CopyShippedProject(int aNameMessage, const QString &aFolder, const QString &aName);

// The end of a test that opened a project in a main window: the project is
// discarded without questions, the window freed, the project state and the
// project texts forgotten, so that the next test starts as the program does.
void EndMainWindowTest(std::unique_ptr<TfrmKALVORAMain> &aMain);

} // namespace kvtest
