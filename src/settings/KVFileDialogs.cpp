/*
 * Runs the file and folder dialogs, or hands the request to an installed responder instead. The
 * responder lives in one function-local static that both gRunFileDialog and
 * gSetFileDialogResponder use.
 */
#include "src/settings/KVFileDialogs.h"

#include <QDir>
#include <QFileDialog>

namespace {
TKVFileDialogResponder &Responder()
{
    static TKVFileDialogResponder responder;
    return responder;
}
} // namespace

QString gRunFileDialog(const TKVFileDialogRequest &aRequest, QWidget *aOwner)
{
    // An installed responder answers in place of the dialog, so no window appears.
    if (Responder())
        return Responder()(aRequest);
    QFileDialog dialog(aOwner, aRequest.Title, aRequest.Folder, aRequest.Filter);
    dialog.setAcceptMode(aRequest.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Folder mode wins over save. A save dialog accepts names not yet on disk, and an open dialog
    // accepts only existing files.
    dialog.setFileMode(aRequest.SelectFolder ? QFileDialog::Directory
                       : aRequest.Save       ? QFileDialog::AnyFile
                                             : QFileDialog::ExistingFile);
    if (aRequest.SelectFolder)
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (aRequest.Position != QPoint(-1, -1))
        dialog.move(aRequest.Position);
    // The commands ask their own question about an existing file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!aRequest.DefaultSuffix.isEmpty())
        dialog.setDefaultSuffix(aRequest.DefaultSuffix);
    if (!aRequest.FileName.isEmpty())
        dialog.selectFile(aRequest.FileName);
    // Cancelling and an empty selection both give an empty string. Otherwise only the first
    // selected path is returned, cleaned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return QDir::cleanPath(dialog.selectedFiles().constFirst());
}

TKVFileDialogResponder gSetFileDialogResponder(TKVFileDialogResponder aResponder)
{
    TKVFileDialogResponder previous = std::move(Responder());
    Responder() = std::move(aResponder);
    return previous;
}
