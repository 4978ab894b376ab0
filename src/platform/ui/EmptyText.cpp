/*
 * Lays a label over the top of an item view's viewport while its model has no rows. SetEmptyText()
 * creates a watcher as a child of the view, or finds the existing one by name, so the view itself
 * carries all the state. The watcher recomputes the label's place and visibility on model changes
 * and on resize or show of the viewport.
 */
#include "platform/ui/EmptyText.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace pennant::ui {

namespace {

const QString WatcherName = QStringLiteral("pennantEmptyText");

// Keeps the label in the top of the viewport and shown while the model is empty.
class EmptyTextWatcher : public QObject
{
public:
    explicit EmptyTextWatcher(QAbstractItemView *view) : QObject(view), view_(view)
    {
        setObjectName(WatcherName);
        label_ = new QLabel(view->viewport());
        label_->setObjectName(QStringLiteral("lblEmptyText"));
        label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Clicks pass through to the viewport, so the label does not block the grid beneath it.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setMargin(8);
        view->viewport()->installEventFilter(this);
        follow();
    }

    QLabel *label() const { return label_; }

    void setText(const QString &text)
    {
        label_->setText(text);
        update();
    }

    // Connects to the view's model when it is not the one followed.
    void follow()
    {
        QAbstractItemModel *model = view_->model();
        if (model == model_)
            return;
        if (model_)
            disconnect(model_, nullptr, this, nullptr);
        model_ = model;
        if (model) {
            for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
                connect(model, signal, this, &EmptyTextWatcher::update);
            connect(model, &QAbstractItemModel::modelReset, this, &EmptyTextWatcher::update);
            connect(model, &QAbstractItemModel::layoutChanged, this, &EmptyTextWatcher::update);
        }
        update();
    }

    void update()
    {
        if (!label_)
            return;
        QWidget *viewport = view_->viewport();
        label_->setGeometry(0, 0, viewport->width(), label_->sizeHint().height());
        const QAbstractItemModel *model = view_->model();
        // Rows are counted under the view's root index, and a view without a model counts as
        // empty.
        label_->setVisible(!label_->text().isEmpty() && (!model || model->rowCount(view_->rootIndex()) == 0));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            // The view has no signal for a new model, so these events are used to notice one.
            follow();
            update();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView *view_;
    // The label belongs to the viewport and may be destroyed before the watcher; the guarded
    // pointer then turns null and update() returns.
    QPointer<QLabel> label_;
    QPointer<QAbstractItemModel> model_;
};

EmptyTextWatcher *watcherOf(const QAbstractItemView *view)
{
    // The watcher has no meta-object of its own: found by its name.
    return static_cast<EmptyTextWatcher *>(view->findChild<QObject *>(WatcherName, Qt::FindDirectChildrenOnly));
}

} // namespace

void SetEmptyText(QAbstractItemView *view, const QString &text)
{
    if (!view)
        return;
    EmptyTextWatcher *watcher = watcherOf(view);
    if (text.isEmpty()) {
        if (watcher) {
            // Deleted separately because the label is a child of the viewport, not of the watcher.
            delete watcher->label();
            delete watcher;
        }
        return;
    }
    if (!watcher)
        watcher = new EmptyTextWatcher(view);
    watcher->follow();
    watcher->setText(text);
}

QLabel *EmptyTextLabel(const QAbstractItemView *view)
{
    const EmptyTextWatcher *watcher = view ? watcherOf(view) : nullptr;
    return watcher ? watcher->label() : nullptr;
}

} // namespace pennant::ui
