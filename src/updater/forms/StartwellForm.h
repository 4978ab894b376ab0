#pragma once

#include "updater/UpdaterRun.h"

#include "platform/ui/Form.h"

#include <QTimer>

#include <memory>

class QLabel;

namespace pennant::updater {

// The updater's window: a picture and one status line. It reads the arguments when first shown,
// then lets its one-second timer drive the run; it closes when the run has ended.
class StartwellForm : public ui::Form
{
    Q_OBJECT
public:
    // `prompts`, when given, answers the run's messages and questions instead of message boxes
    // (the status line is shown in the window either way).
    StartwellForm(QStringList arguments, QString ownFolder, UpdaterPrompts *prompts = nullptr, QWidget *parent = nullptr);
    ~StartwellForm() override;

    const UpdaterRun *run() const { return m_run.get(); }
    QString statusText() const;
    // The picture shown: the built-in one unless the picture file could be loaded.
    bool showsBuiltInPicture() const { return m_builtInPicture; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class Prompts;
    void setUp();
    void onTick();

    QStringList m_arguments;
    QString m_ownFolder;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<UpdaterRun> m_run;
    QLabel *m_picture = nullptr;
    QLabel *m_status = nullptr;
    QTimer m_timer;
    bool m_setUp = false;
    bool m_builtInPicture = true;
};

} // namespace pennant::updater
