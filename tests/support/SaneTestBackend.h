#pragma once

// SANE's own "test" backend as the only scanner for as long as the object
// lives: a configuration folder whose dll.conf lists "test" alone and whose
// test.conf gives Devices colour devices ("test:0", "test:1", ...) scanning
// 80 by 100 mm at 50 dpi (157 by 196 pixels), named by SANE_CONFIG_DIR.
// SANE reads that folder's name once per process (and its files at every
// start), so one folder serves every object of a process; once the object
// goes, the folder lists no scanner again.
//
//     SaneTestBackend sane;
//     camera.SetLoader(capture::SaneSourceManagerLoader());

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace pennant::test {

class SaneTestBackend
{
public:
    explicit SaneTestBackend(int devices = 2)
        : hadConfig_(qEnvironmentVariableIsSet("SANE_CONFIG_DIR")), config_(qgetenv("SANE_CONFIG_DIR"))
    {
        write(QStringLiteral("dll.conf"), "test\n");
        write(QStringLiteral("test.conf"),
              "number_of_devices " + QByteArray::number(devices) +
                  "\nmode Color\ndepth 8\nresolution_min 1.0\nresolution_max 1200.0\nresolution_quant 1.0\n"
                  "resolution 50.0\ntest-picture \"Color pattern\"\ngeometry_min 0.0\ngeometry_max 200.0\n"
                  "geometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
        qputenv("SANE_CONFIG_DIR", configFolder().path().toLocal8Bit());
    }
    ~SaneTestBackend()
    {
        write(QStringLiteral("dll.conf"), QByteArray());
        hadConfig_ ? qputenv("SANE_CONFIG_DIR", config_) : qunsetenv("SANE_CONFIG_DIR");
    }
    SaneTestBackend(const SaneTestBackend &) = delete;
    SaneTestBackend &operator=(const SaneTestBackend &) = delete;

    // A folder for the test's own files (the bitmap, say).
    QString path() const { return dir_.path(); }

private:
    static QTemporaryDir &configFolder()
    {
        static QTemporaryDir folder;
        return folder;
    }
    static void write(const QString &name, const QByteArray &text)
    {
        QFile f(configFolder().filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }
    QTemporaryDir dir_;
    bool hadConfig_;
    QByteArray config_;
};

} // namespace pennant::test
