#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Details of one known error: number, classification, description and
// workaround, read-only, with explanations as hints.
class TFormDetails : public QDialog {
    Q_OBJECT
public:
    explicit TFormDetails(QWidget *aOwner);

    void SetError(const QString &aNumber, const QString &aClassification, const QString &aDescription,
                  const QString &aWorkaround);

    QLineEdit *Number() const { return FNumber; }
    QLineEdit *Classification() const { return FClassification; }
    QPlainTextEdit *Description() const { return FDescription; }
    QPlainTextEdit *Workaround() const { return FWorkaround; }
    // The hints of the four information images, in field order.
    QStringList Hints() const;
    QStringList Captions() const;

private:
    QLineEdit *FNumber;
    QLineEdit *FClassification;
    QPlainTextEdit *FDescription;
    QPlainTextEdit *FWorkaround;
    QList<QLabel *> FInfoImages;
    QList<QLabel *> FCaptions;
};
