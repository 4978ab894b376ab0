/*
 * Keeps a list of named data sets as a child object of a form and turns it into SQL text for the
 * clipboard. Attaching creates the list when needed; reading does not, so a form without one gives
 * empty text. The list holds plain pointers, so the data sets must still exist when the text is
 * built.
 */
#include "shell/forms/FormDataSets.h"

#include <platform/db/DataSet.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

#include <utility>
#include <vector>

namespace pennant {

namespace {

class FormDataSetList : public QObject
{
public:
    explicit FormDataSetList(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("pennantFormDataSets")); }
    std::vector<std::pair<QString, const db::DataSet *>> entries;
};

FormDataSetList *listOf(const QWidget *form, bool create)
{
    // Only direct children count, so the list of a form nested inside this one is not taken.
    auto *list = form->findChild<FormDataSetList *>(QStringLiteral("pennantFormDataSets"), Qt::FindDirectChildrenOnly);
    if (!list && create)
        list = new FormDataSetList(const_cast<QWidget *>(form));
    return list;
}

} // namespace

void AttachFormDataSet(QWidget *form, const QString &name, const db::DataSet &dataSet)
{
    if (!form)
        return;
    listOf(form, true)->entries.emplace_back(name, &dataSet);
}

QString FormSQLText(const QWidget *form)
{
    QString text;
    if (!form)
        return text;
    if (const FormDataSetList *list = listOf(form, false))
        for (const auto &[name, dataSet] : list->entries)
            text += name + QLatin1Char('\n') + dataSet->selectSql() + QStringLiteral("\n\n");
    return text;
}

void CopyFormSQLToClipboard(const QWidget *form)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(FormSQLText(form));
}

} // namespace pennant
