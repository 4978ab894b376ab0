/*
 * Runs a mail merge by handing it to a Python script, held here as text, that drives LibreOffice
 * Writer. RunOfficeMailMerge first checks what can be checked without the office: the programs,
 * the record count and a free name for the result. It then writes the script into a temporary
 * folder and runs it on a worker, while the caller's cancel question is passed along. The script
 * reports the office's process id on standard output, and its errors come back through standard
 * error and the exit code. From these the function decides between done, cancelled and an error
 * text.
 */
#include "platform/office/OfficeMailMerge.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/net/Beside.h"

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

#include <algorithm>

namespace pennant::office {

namespace {

// How long the word processor may take for a merge, its first start included.
constexpr qint64 MergeTimeLimitMs = 240000;

// Ends the process group led by Leader (0: none known).
void endProcessGroup(qint64 leader)
{
#ifdef Q_OS_UNIX
    // A negative pid makes kill address a whole process group. The test keeps out 0, which stands
    // for an unknown leader and would signal the caller's own group, and 1, which would turn into
    // -1 and signal every process the user may signal.
    if (leader > 1)
        ::kill(-pid_t(leader), SIGKILL);
#else
    Q_UNUSED(leader);
#endif
}

// The merge itself, run by the Python that has the office's "uno" module.
const char *const MergeScript = R"PY(# Mail merge in LibreOffice Writer through its automation interface (UNO).
# Arguments: master document (an OpenDocument text or a Word document; it
# is read, never written), data file (separated values with a heading line),
# merged document (made new; never over a file that exists), the office
# program, a work folder, the separator (one character), the string
# delimiter (empty: none; every value is read as text all the same). The
# office runs unseen with a profile of its own and ends with the merge. Prints "office <pid>" once the office is started
# and "merged <records>" when done; errors go to standard error with exit code 2. A
# cancelled merge ends with SIGTERM, which ends the office started for it
# (the caller also ends the office's process group itself).
import glob, os, shutil, signal, subprocess, sys, time
import uno
from com.sun.star.beans import PropertyValue


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def fail(text):
    sys.stderr.write(text + "\n")
    sys.exit(2)


master, data, output, soffice, work, separator, delimiter = sys.argv[1:8]
work = os.path.abspath(work)
master = os.path.abspath(master)
output = os.path.abspath(output)
dataName = os.path.basename(data)
# The data file alone in a folder of its own, under a name of ours that the
# text driver takes (the user's name may hold what its SQL cannot).
table = "records"
records = os.path.join(work, "records")
os.makedirs(records)
if delimiter:
    shutil.copyfile(data, os.path.join(records, table + ".csv"))
else:
    # Every value is merged as text, as it was written: the text driver reads
    # a column of bare digits as numbers ("0400001016" would print as
    # 400001016), an enclosed value always as text. So bare values are
    # enclosed in the copy (they hold no separator and no line break: the
    # caller refuses such values).
    delimiter = "'" if separator == '"' else '"'
    with open(data, encoding="utf-8", errors="surrogateescape", newline="") as source_file:
        lines = source_file.read().split("\n")
    enclosed = []
    for line in lines:
        if line.endswith("\r"):
            line = line[:-1]
        if not line.strip():
            enclosed.append("")
            continue
        enclosed.append(separator.join(delimiter + value.replace(delimiter, delimiter * 2) + delimiter
                                       for value in line.split(separator)))
    with open(os.path.join(records, table + ".csv"), "w", encoding="utf-8", errors="surrogateescape",
              newline="") as target_file:
        target_file.write("\n".join(enclosed))
# The master is read, never written: the merge works on a copy of its own.
copy = os.path.join(work, "master" + os.path.splitext(master)[1].lower())
shutil.copyfile(master, copy)
prepared = os.path.join(work, "prepared.odt")
pipe = "pennantmerge%d" % os.getpid()
args = [soffice, "--nologo", "--norestore", "--nolockcheck", "--nodefault", "--headless", "--invisible",
        "--accept=pipe,name=%s;urp;" % pipe, "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(work, "profile"))]
office = None


def cancelled(signum, frame):
    # The caller ends the merge: the office started for it goes too.
    if office is not None:
        try:
            os.killpg(office.pid, signal.SIGKILL)
        except OSError:
            pass
    os._exit(3)


signal.signal(signal.SIGTERM, cancelled)
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
office = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          start_new_session=True)
signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM})
print("office %d" % office.pid, flush=True)
local = uno.getComponentContext()
resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
ctx = None
deadline = time.time() + 120
while ctx is None:
    try:
        ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
    except Exception:
        if time.time() > deadline:
            fail("The word processor did not start.")
        time.sleep(0.2)
smgr = ctx.ServiceManager
desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
try:
    source = "Pennantry merge"
    # A data source over the folder (not registered: it serves this run only).
    # Its connection, not a bare driver's, lets the merge format numbers.
    context = smgr.createInstanceWithContext("com.sun.star.sdb.DatabaseContext", ctx)
    ds = context.createInstance()
    ds.URL = "sdbc:flat:" + uno.systemPathToFileUrl(records)
    ds.Info = (prop("Extension", "csv"), prop("HeaderLine", True), prop("FieldDelimiter", separator),
               prop("StringDelimiter", delimiter), prop("DecimalDelimiter", "."), prop("ThousandDelimiter", ""),
               prop("CharSet", "UTF-8"))
    connection = ds.getConnection("", "")
    rows = smgr.createInstanceWithContext("com.sun.star.sdb.RowSet", ctx)
    rows.ActiveConnection = connection
    rows.CommandType = 0
    rows.Command = table
    rows.execute()
    columns = list(rows.getColumns().getElementNames())
    count = rows.getRow() if rows.last() else 0
    if count == 0:
        fail("%s holds no records to merge, only its heading line." % dataName)
    rows.beforeFirst()

    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(copy), "_blank", 0, (prop("Hidden", True),))
    if doc is None or not doc.supportsService("com.sun.star.text.TextDocument"):
        if doc is not None:
            doc.close(True)
        fail("The master document %s is no text document the word processor can open." % os.path.basename(master))
    # Each merge field of the master reads its column from the data file.
    fields = doc.getTextFields().createEnumeration()
    old = []
    while fields.hasMoreElements():
        f = fields.nextElement()
        if f.supportsService("com.sun.star.text.TextField.Database"):
            old.append(f)
    if not old:
        doc.close(True)
        fail("The master document %s holds no merge fields: every letter would be the same." % os.path.basename(master))
    missing = []
    for f in old:
        column = f.TextFieldMaster.DataColumnName
        if column not in columns and column not in missing:
            missing.append(column)
    if missing:
        doc.close(True)
        fail("%s has no column %s for the master document's merge field%s (its columns: %s)." % (
            dataName, ", ".join('"%s"' % c for c in missing), "s" if len(missing) > 1 else "",
            ", ".join(columns)))
    # A Word document's merge fields come without a data source (and an
    # OpenDocument's name one of its own time): each is bound anew.
    masters = doc.getTextFieldMasters()
    for f in old:
        column = f.TextFieldMaster.DataColumnName
        name = "com.sun.star.text.fieldmaster.DataBase.%s.%s.%s" % (source, table, column)
        if masters.hasByName(name):
            m = masters.getByName(name)
        else:
            m = doc.createInstance("com.sun.star.text.FieldMaster.Database")
            m.DataBaseName = source
            m.DataTableName = table
            m.DataCommandType = 0
            m.DataColumnName = column
        n = doc.createInstance("com.sun.star.text.TextField.Database")
        n.attachTextFieldMaster(m)
        anchor = f.getAnchor()
        anchor.getText().insertTextContent(anchor, n, True)
    # The merge reads the prepared copy in the office's own format.
    doc.storeToURL(uno.systemPathToFileUrl(prepared), (prop("FilterName", "writer8"),))
    doc.close(True)
    doc = None

    merge = smgr.createInstanceWithContext("com.sun.star.text.MailMerge", ctx)
    merge.DataSourceName = source
    merge.Command = table
    merge.CommandType = 0
    merge.ActiveConnection = connection
    merge.ResultSet = rows
    merge.DocumentURL = uno.systemPathToFileUrl(prepared)
    merge.OutputType = 2  # a file
    merge.SaveAsSingleFile = True
    merge.SaveFilter = "writer8"
    merge.OutputURL = uno.systemPathToFileUrl(work)
    merge.FileNamePrefix = "merged"
    merge.execute(())
    made = sorted(glob.glob(os.path.join(work, "merged*")))
    if not made:
        fail("The word processor's merge wrote no document.")
    # A new file: one of that name is the user's, and stays.
    try:
        with open(made[0], "rb") as source_file, open(output, "xb") as target:
            shutil.copyfileobj(source_file, target)
    except FileExistsError:
        fail("%s already exists." % output)
    print("merged %d" % count, flush=True)
finally:
    # The office started for the merge ends with it.
    try:
        desktop.terminate()
    except Exception:
        pass
    try:
        office.wait(30)
    except Exception:
        office.kill()
)PY";

QString officeProgram()
{
    // Looked up on the search path at each call, so an office installed while the program runs is
    // found; the result is empty when there is none.
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The Python with the "uno" module (the system's, where the office's bridge
// is installed; a Python of the user's own on the search path lacks it).
QString unoPython()
{
    // The search starts a Python process for each candidate it tries, so its result is kept for
    // the life of the program. An empty result is kept too: a module installed later is seen only
    // after a restart.
    static const QString found = [] {
        // The order matters: the system's Python is tried before the one the search path gives,
        // and the first that imports the module wins.
        QStringList candidates{QStringLiteral("/usr/bin/python3")};
        candidates << QStandardPaths::findExecutable(QStringLiteral("python3"));
        for (const QString &python : candidates) {
            // findExecutable gives an empty string when it finds nothing, and the fixed path may
            // not exist on this system.
            if (python.isEmpty() || !QFileInfo(python).isExecutable())
                continue;
            QProcess p;
            p.start(python, {QStringLiteral("-c"), QStringLiteral("import uno")});
            // A Python without the module ends with a nonzero exit code. One that does not answer
            // within 15 seconds is passed over as well, so a search with two hanging candidates
            // can hold the caller for about half a minute.
            if (p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return python;
        }
        return QString();
    }();
    return found;
}

} // namespace

bool OfficeMergeAvailable()
{
    // The office is looked for first because that is a mere path search; the slower Python probe
    // runs only when an office is there.
    return !officeProgram().isEmpty() && !unoPython().isEmpty();
}

QString MasterDocumentFilter()
{
    // The patterns are listed in lower and upper case for dialogs that match file names by case.
    return QStringLiteral("Text documents (*.odt *.docx *.doc)|*.odt;*.docx;*.doc;*.ODT;*.DOCX;*.DOC|All files|*");
}

// Counts lines rather than parsing values: one pass tracks whether it stands inside an enclosed
// value and whether the current line holds anything. For "name\nAnn\n\nBob" the lines with content
// are three, so the result is 2.
int SeparatedRecordCount(const OfficeMergeData &data)
{
    QFile file(data.file);
    // The caller tells this -1 from 0, which means a readable file without records.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromUtf8(file.readAll());
    // A null character stands for bare values. The delimiter test below then never matches, and
    // every line break ends a line.
    const QChar delimiter = data.delimiter.isEmpty() ? QChar() : data.delimiter.front();
    int lines = 0;
    bool enclosed = false, filled = false;
    for (const QChar c : text) {
        if (!delimiter.isNull() && c == delimiter) {
            enclosed = !enclosed; // a doubled delimiter inside a value closes and opens again
            // The delimiter itself counts as content, so a line holding just an empty enclosed
            // value is still a record.
            filled = true;
        } else if (!enclosed && (c == u'\n' || c == u'\r')) {
            // A line counts only when something stood on it. This skips blank lines and also keeps
            // CR LF from counting twice: the CR ends the line and clears the flag, so the LF finds
            // nothing to count.
            if (filled)
                ++lines;
            filled = false;
        } else if (!c.isSpace()) {
            filled = true;
        }
    }
    // The last line may end with the file instead of a line break.
    if (filled)
        ++lines;
    // One line is the heading. An empty file would give -1 here, which is kept for unreadable
    // files, so the result is held at 0 or more.
    return std::max(0, lines - 1);
}

QString MergedDocumentName(const QString &master)
{
    // Only the last suffix is dropped: "letter.v2.docx" gives "letter.v2 - merged.odt" in the same
    // folder.
    const QFileInfo info(master);
    const QDir folder = info.absoluteDir();
    QString name = folder.filePath(info.completeBaseName() + QStringLiteral(" - merged.odt"));
    // Numbering starts at 2, as the name without a number counts as the first. The name is free
    // only at the moment of asking; nothing is created here to hold it.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder.filePath(info.completeBaseName() + QStringLiteral(" - merged (%1).odt").arg(n));
    return name;
}

// Every failure comes back in the result's error text and a cancel in its own flag, so the caller
// has to look at both. The checks are ordered so that the cheap ones end the call before a process
// is started for the merge.
OfficeMergeResult RunOfficeMailMerge(const QString &master, const OfficeMergeData &data, const QString &output,
                                     const std::function<bool()> &cancelled)
{
    OfficeMergeResult result;
    if (!OfficeMergeAvailable()) {
        result.error = QStringLiteral("LibreOffice Writer with its Python bridge (python3-uno) is not installed.");
        return result;
    }
    const QString dataName = QFileInfo(data.file).fileName();
    // Counted before the run because the office takes long to start, and a missing or empty data
    // file can be reported at once.
    const int records = SeparatedRecordCount(data);
    if (records < 0) {
        result.error = QStringLiteral("%1 cannot be read.").arg(dataName);
        return result;
    }
    if (records == 0) {
        result.error = QStringLiteral("%1 holds no records to merge, only its heading line.").arg(dataName);
        return result;
    }
    const QFileInfo masterInfo(master);
    // From here on the result carries the file's name even when the merge fails, so a set name
    // alone does not mean that a document was written.
    result.mergedFile = output.isEmpty() ? MergedDocumentName(master) : QFileInfo(output).absoluteFilePath();
    // This refusal comes before any work, and the cleanup after a stopped run relies on it: a file
    // of that name found later cannot have been there at this point. The script also opens the
    // file for exclusive creation, in case one appears in between.
    if (QFileInfo::exists(result.mergedFile)) {
        result.error = QStringLiteral("%1 already exists.").arg(result.mergedFile);
        return result;
    }
    // The folder and all in it, the office's profile and the working copies included, go when this
    // object leaves the function. It must therefore outlive the run below.
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("mailmerge.py")));
    if (!dir.isValid() || !script.open(QIODevice::WriteOnly) || script.write(MergeScript) < 0) {
        result.error = QStringLiteral("The mail merge could not be prepared in the temporary folder.");
        return result;
    }
    // Closing writes out what is still buffered; otherwise Python could read a script cut short.
    script.close();
    // A fresh folder for each run: the script makes its "records" folder in it and fails if one
    // already exists, and it finds the merge's output there by the prefix "merged".
    const QString work = dir.filePath(QStringLiteral("work"));
    if (!QDir().mkpath(work)) {
        result.error = QStringLiteral("The mail merge could not be prepared in the temporary folder.");
        return result;
    }
    // The script takes these by position, so the order here and the order in which it unpacks its
    // seven arguments must change together. They go as a list without a shell, so spaces in paths
    // need no quoting, and an empty delimiter still arrives as an argument of its own. Paths are
    // made absolute here.
    const QStringList arguments{script.fileName(),
                                masterInfo.absoluteFilePath(),
                                QFileInfo(data.file).absoluteFilePath(),
                                result.mergedFile,
                                officeProgram(),
                                work,
                                QString(data.separator),
                                data.delimiter};
    // Answered from the kept result, since the availability check above has already made the
    // search.
    const QString python = unoPython();

    // The word processor's run, beside the caller: the office's first start
    // with a new profile takes a while.
    struct Run {
        // What the worker hands back. Started but neither finished nor stopped means that the
        // script crashed or ran out of time; exitCode and errors are filled only when the process
        // ended by itself.
        bool started = false, finished = false, stopped = false;
        int exitCode = 0;
        QByteArray errors;
    };
    // The worker's function refers to locals of this call, and the code after it reads the
    // returned Run, so everything it captures must stay alive until runBeside returns.
    const Run run = net::runBeside<Run>(
        [&](const std::atomic_bool &stop) {
            Run r;
            QProcess p;
            // With the null device as input, nothing in the script can wait for typing.
            p.setStandardInputFile(QProcess::nullDevice());
            p.start(python, arguments);
            // Returning with started still false leads to the message that the automation could
            // not be started.
            if (!p.waitForStarted(30000))
                return r;
            r.started = true;
            QByteArray out;
            // The process id of the office, which leads its own process group; 0 until the script
            // has told it.
            qint64 office = 0;
            QElapsedTimer clock;
            clock.start();
            // Output may arrive in pieces, so it is gathered and looked at only once a full line
            // is there. From "office 4321\n" the line break is at 11, and the four characters from
            // position 7 on give 4321.
            const auto readOffice = [&] {
                out += p.readAllStandardOutput();
                if (!office && out.startsWith("office ") && out.contains('\n'))
                    office = out.mid(7, out.indexOf('\n') - 7).trimmed().toLongLong();
            };
            // Waits in steps of a tenth of a second, so a cancel or the time limit is noticed soon
            // after it falls due.
            while (!p.waitForFinished(100)) {
                readOffice();
                // waitForFinished also returns false for a process that has already ended. Without
                // this test such a run would go round until the time limit and count as
                // unfinished.
                if (p.state() == QProcess::NotRunning)
                    break;
                if (stop || clock.elapsed() > MergeTimeLimitMs) {
                    // The office started for the merge goes with it (it leads a
                    // process group of its own; the script ends it too when it
                    // has not said yet which it is).
                    readOffice();
                    // The group goes first, then the script is asked to end. With an id of 0 this
                    // call does nothing, and the script's own handler for SIGTERM has to end the
                    // office.
                    endProcessGroup(office);
                    p.terminate();
                    // The script gets five seconds to act on the request before it is killed
                    // outright.
                    if (!p.waitForFinished(5000)) {
                        p.kill();
                        p.waitForFinished(5000);
                    }
                    // The same branch serves cancel and time limit; only a cancel sets this flag.
                    // A run out of time returns with all of finished, stopped and errors unset,
                    // which the caller's part below turns into its "did not finish" message.
                    r.stopped = bool(stop);
                    return r;
                }
            }
            // A crash leaves this false, and the exit code then has no meaning.
            r.finished = p.exitStatus() == QProcess::NormalExit;
            r.exitCode = p.exitCode();
            r.errors = p.readAllStandardError();
            return r;
        },
        cancelled);
    if (!run.started) {
        result.error = QStringLiteral("The word processor's automation could not be started.");
        return result;
    }
    // A crash that left an error text is not handled here but below, where that text can be shown.
    if (run.stopped || (!run.finished && run.errors.isEmpty())) {
        // a merged document begun before the end is this run's (none was there before)
        QFile::remove(result.mergedFile);
        // A cancel is no error: the flag is set and the error text stays empty.
        result.cancelled = run.stopped;
        if (!run.stopped)
            result.error = QStringLiteral("The word processor did not finish the mail merge.");
        return result;
    }
    const QString errors = QString::fromLocal8Bit(run.errors).trimmed();
    // An exit code of 0 is not enough: the merged document must also be there, or the run counts
    // as failed. A Python traceback ends with the exception, which is why the last line is the one
    // shown.
    if (!run.finished || run.exitCode != 0 || !QFileInfo(result.mergedFile).isFile()) {
        // A line of our own, else the last line the bridge gave (the exception).
        result.error = errors.isEmpty() ? QStringLiteral("The mail merge failed.")
                                        : errors.section(QLatin1Char('\n'), -1).trimmed();
        return result;
    }
    result.done = true;
    // This is the count taken from the data file before the run; the number the script prints at
    // its end is not read.
    result.records = records;
    return result;
}

} // namespace pennant::office
