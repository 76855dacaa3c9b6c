#include "src/tables/KVTableWindows.h"

#include "src/table/KVTableWindowFactory.h"
#include "src/tables/FCodeReview.h"
#include "src/tables/FMeasures.h"
#include "src/tables/FProject.h"
#include "src/tables/FRequirements.h"
#include "src/tables/FValidation.h"

void gRegisterTableWindows()
{
    gRegisterTableWindow(QStringLiteral("TfrmProject"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) {
        return new TfrmProject(s, p, w); });
    gRegisterTableWindow(QStringLiteral("TfrmMeasures"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) {
        return new TfrmMeasures(s, p, w); });
    gRegisterTableWindow(QStringLiteral("TfrmRequirements"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) {
        return new TfrmRequirements(s, p, w); });
    gRegisterTableWindow(QStringLiteral("TfrmCodeReview"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) {
        return new TfrmCodeReview(s, p, w); });
    gRegisterTableWindow(QStringLiteral("TfrmValidation"), [](QObject *s, TQELAdvTabSheet *p, QWidget *w) {
        return new TfrmValidation(s, p, w); });
}
