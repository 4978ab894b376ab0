#pragma once
// A source manager that answers from a script and records the calls made:
// every call answers Success (the file transfer XferDone, writing a small
// bitmap into the file set up) unless Answers names another result, and a
// failure leaves the condition code Conditions gives for that call. An
// enabled source asks for the requests in Requests, in order.

#include "platform/capture/SourceManager.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QStringList>

#include <deque>
#include <memory>

namespace pennant::capture::testing {

struct Script {
    QMap<QString, Rc> Answers;
    QMap<QString, int> Conditions;
    QStringList Sources{QStringLiteral("Desk Camera"), QStringLiteral("Flatbed")};
    QString UserChoice = QStringLiteral("Flatbed");
    std::deque<SourceRequest> Requests{SourceRequest::XferReady};
    int PendingAfterTransfer = 0;
    QStringList Calls;  // what was called, in order
    QString File;       // the file the transfer was set up with
};

class ScriptedSourceManager : public SourceManager {
public:
    explicit ScriptedSourceManager(Script *script) : s_(script) {}

    Rc openManager(const AppIdentity &) override { return answer("openManager"); }
    Rc closeManager() override { return answer("closeManager"); }
    int conditionCode(bool fromSource) override
    {
        s_->Calls << (fromSource ? QStringLiteral("status(source)") : QStringLiteral("status(manager)"));
        return last_;
    }
    Rc userSelect(SourceIdentity &source) override
    {
        const Rc rc = answer("userSelect");
        if (rc == Rc::Success)
            source = {2, s_->UserChoice};
        return rc;
    }
    Rc getFirst(SourceIdentity &source) override
    {
        index_ = 0;
        const Rc rc = answer("getFirst");
        if (rc != Rc::Success || s_->Sources.isEmpty())
            return rc == Rc::Success ? Rc::EndOfList : rc;
        source = {1, s_->Sources.first()};
        return rc;
    }
    Rc getNext(SourceIdentity &source) override
    {
        s_->Calls << QStringLiteral("getNext");
        if (++index_ >= s_->Sources.size())
            return Rc::EndOfList;
        source = {unsigned(index_ + 1), s_->Sources.at(index_)};
        return Rc::Success;
    }
    Rc openSource(const SourceIdentity &source) override
    {
        opened = source.ProductName;
        return answer("openSource");
    }
    Rc closeSource() override { return answer("closeSource"); }
    Rc setTransferCount(int) override { return answer("setTransferCount"); }
    Rc setFileTransfer(const QString &file) override
    {
        s_->File = file;
        return answer("setFileTransfer");
    }
    Rc enableSource(bool, QObject *) override { return answer("enableSource"); }
    Rc disableSource() override { return answer("disableSource"); }
    SourceRequest takeRequest() override
    {
        if (s_->Requests.empty())
            return SourceRequest::None;
        const SourceRequest r = s_->Requests.front();
        s_->Requests.pop_front();
        return r;
    }
    Rc imageInfo() override { return answer("imageInfo"); }
    Rc transferFile() override
    {
        const Rc rc = answer("transferFile", Rc::XferDone);
        if (rc == Rc::XferDone) {
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(QColor(10, 120, 200));
            picture.save(s_->File, "BMP");
        }
        return rc;
    }
    Rc endTransfer(int *pending) override
    {
        *pending = s_->PendingAfterTransfer;
        return answer("endTransfer");
    }
    Rc resetTransfers() override { return answer("resetTransfers"); }

    QString opened;

private:
    Rc answer(const char *call, Rc otherwise = Rc::Success)
    {
        const QString name = QString::fromLatin1(call);
        s_->Calls << name;
        const Rc rc = s_->Answers.value(name, otherwise);
        last_ = rc == Rc::Success || rc == Rc::XferDone ? 0 : s_->Conditions.value(name, 0);
        return rc;
    }
    Script *s_;
    int last_ = 0;
    int index_ = 0;
};

// A loader handing out a scripted manager.
inline SourceManagerLoader ScriptedLoader(Script *script)
{
    return [script] {
        SourceManagerLoad load;
        load.LibraryFound = true;
        load.Manager = std::make_unique<ScriptedSourceManager>(script);
        return load;
    };
}

} // namespace pennant::capture::testing
