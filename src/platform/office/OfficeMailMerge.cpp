#include "platform/office/OfficeMailMerge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace pennant::office {

namespace {

// The merge itself, run by the Python that has the office's "uno" module.
const char *const MergeScript = R"PY(# Mail merge in LibreOffice Writer through its automation interface (UNO).
# Arguments: master document, data file (comma-separated, heading line),
# merged document, the office program, "1" to leave the office open showing
# the merged document. Prints the merged document's path; errors go to
# standard error with exit code 2.
import glob, os, shutil, subprocess, sys, tempfile, time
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


master, data, output, soffice, visible = sys.argv[1:6]
visible = visible == "1"
master = os.path.abspath(master)
data = os.path.abspath(data)
output = os.path.abspath(output)
work = tempfile.mkdtemp(prefix="pennant-merge-")
pipe = "pennantmerge%d" % os.getpid()
args = [soffice, "--nologo", "--norestore", "--nolockcheck", "--nodefault", "--accept=pipe,name=%s;urp;" % pipe]
if not visible:
    args += ["--headless", "--invisible",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.join(work, "profile"))]
office = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          start_new_session=True)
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
    # The data file as a table of a data source over its folder.
    folder, name = os.path.split(data)
    table, ext = os.path.splitext(name)
    source = "Pennantry " + table
    drivers = smgr.createInstanceWithContext("com.sun.star.sdbc.DriverManager", ctx)
    connection = drivers.getConnectionWithInfo(
        "sdbc:flat:" + uno.systemPathToFileUrl(folder),
        (prop("Extension", ext.lstrip(".") or "csv"), prop("HeaderLine", True), prop("FieldDelimiter", ","),
         prop("StringDelimiter", '"'), prop("DecimalDelimiter", "."), prop("ThousandDelimiter", ""),
         prop("CharSet", "UTF-8")))
    rows = smgr.createInstanceWithContext("com.sun.star.sdb.RowSet", ctx)
    rows.ActiveConnection = connection
    rows.CommandType = 0
    rows.Command = table
    rows.execute()

    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(master), "_blank", 0, (prop("Hidden", True),))
    if doc is None:
        fail("The master document could not be opened.")
    # Each merge field of the master reads its column from the data file.
    fields = doc.getTextFields().createEnumeration()
    old = []
    while fields.hasMoreElements():
        f = fields.nextElement()
        if f.supportsService("com.sun.star.text.TextField.Database"):
            old.append(f)
    for f in old:
        column = f.TextFieldMaster.DataColumnName
        m = doc.createInstance("com.sun.star.text.FieldMaster.Database")
        m.DataBaseName = source
        m.DataTableName = table
        m.DataCommandType = 0
        m.DataColumnName = column
        n = doc.createInstance("com.sun.star.text.TextField.Database")
        n.attachTextFieldMaster(m)
        anchor = f.getAnchor()
        anchor.getText().insertTextContent(anchor, n, True)
    doc.store()
    doc.close(True)
    doc = None

    merge = smgr.createInstanceWithContext("com.sun.star.text.MailMerge", ctx)
    merge.DataSourceName = source
    merge.Command = table
    merge.CommandType = 0
    merge.ActiveConnection = connection
    merge.ResultSet = rows
    merge.DocumentURL = uno.systemPathToFileUrl(master)
    merge.OutputType = 2  # a file
    merge.SaveAsSingleFile = True
    merge.SaveFilter = "writer8"
    merge.OutputURL = uno.systemPathToFileUrl(work)
    merge.FileNamePrefix = "merged"
    merge.execute(())
    made = sorted(glob.glob(os.path.join(work, "merged*")))
    if not made:
        fail("The word processor's merge wrote no document.")
    shutil.move(made[0], output)
    if visible:
        desktop.loadComponentFromURL(uno.systemPathToFileUrl(output), "_blank", 0, ())
    print(output)
finally:
    if not visible:
        try:
            desktop.terminate()
        except Exception:
            pass
        try:
            office.wait(30)
        except Exception:
            office.kill()
        shutil.rmtree(work, ignore_errors=True)
)PY";

QString officeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The Python with the "uno" module (the system's, where the office's bridge
// is installed; a Python of the user's own on the search path lacks it).
QString unoPython()
{
    static const QString found = [] {
        QStringList candidates{QStringLiteral("/usr/bin/python3")};
        candidates << QStandardPaths::findExecutable(QStringLiteral("python3"));
        for (const QString &python : candidates) {
            if (python.isEmpty() || !QFileInfo(python).isExecutable())
                continue;
            QProcess p;
            p.start(python, {QStringLiteral("-c"), QStringLiteral("import uno")});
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
    return !officeProgram().isEmpty() && !unoPython().isEmpty();
}

OfficeMergeResult RunOfficeMailMerge(const QString &master, const QString &data, const QString &output, bool visible)
{
    OfficeMergeResult result;
    if (!OfficeMergeAvailable()) {
        result.error = QStringLiteral("LibreOffice Writer with its Python bridge (python3-uno) is not installed.");
        return result;
    }
    const QFileInfo masterInfo(master);
    result.mergedFile = output.isEmpty() ? masterInfo.absoluteDir().filePath(masterInfo.completeBaseName() +
                                                                             QStringLiteral(" - merged.odt"))
                                         : QFileInfo(output).absoluteFilePath();
    QTemporaryDir dir;
    QFile script(dir.filePath(QStringLiteral("mailmerge.py")));
    if (!dir.isValid() || !script.open(QIODevice::WriteOnly) || script.write(MergeScript) < 0) {
        result.error = QStringLiteral("The mail merge could not be prepared in the temporary folder.");
        return result;
    }
    script.close();
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(unoPython(), {script.fileName(), masterInfo.absoluteFilePath(), QFileInfo(data).absoluteFilePath(),
                          result.mergedFile, officeProgram(), visible ? QStringLiteral("1") : QStringLiteral("0")});
    // The office's first start with a new profile takes a while.
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished(2000);
        result.error = QStringLiteral("The word processor did not finish the mail merge.");
        return result;
    }
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFileInfo(result.mergedFile).isFile()) {
        // A line of our own, else the last line the bridge gave (the exception).
        result.error = errors.isEmpty() ? QStringLiteral("The mail merge failed.")
                                        : errors.section(QLatin1Char('\n'), -1).trimmed();
        return result;
    }
    result.done = true;
    return result;
}

} // namespace pennant::office
