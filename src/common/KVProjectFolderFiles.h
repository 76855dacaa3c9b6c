#pragma once

#include "src/common/KVGlobalFunc.h"

#include <QByteArray>
#include <QString>

// The settings and module library files beside a project workbook come with
// the project from someone else: by mail, from a repository, on a share that
// others write to. Anyone there can plant a symbolic link under such a name
// that points at a private file of the user, or a named pipe that no read
// ever finishes on. These files are therefore read and written only where
// they really are what they claim: a regular file of the project folder.

// Where the project folder file aFileName (a file directly in aFolder) is
// read and written: aFileName itself, or, when it is a symbolic link that
// the user owns and whose target (every link of the chain) stays inside
// aFolder, that target. Refused ("" returned, aRefusal the message for the
// user naming the file) are a link that points out of the project folder,
// a link that belongs to another user, and anything that is no regular file
// (a folder, a pipe, a device). A name under which nothing exists is
// returned as it is.
QString gProjectFolderFile(const QString &aFileName, const QString &aFolder, QString &aRefusal);

// Reads the file aFileName whole when it is a regular file of at most
// aMaxBytes bytes. A link, a pipe or a device is not opened for reading
// (an open could wait forever), nor is a file that has grown past the limit
// read further. False with the reason in aReason otherwise.
bool gReadRegularFile(const QString &aFileName, qint64 aMaxBytes, QByteArray &aBytes, QString &aReason);

// Raised by the readers and writers of project folder files when
// gProjectFolderFile refuses the file; the message names it.
class EKVFileRefused : public EKVError {
public:
    using EKVError::EKVError;
};

// gProjectFolderFile that raises EKVFileRefused instead of answering "".
QString gProjectFolderFileOrRaise(const QString &aFileName, const QString &aFolder);
