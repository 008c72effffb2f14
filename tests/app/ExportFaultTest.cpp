#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "CsvContent.h"
#include "DovadudeApp.h"
#include "PlotStyleFile.h"
#include "QtDialogWindow.h"
#include "QtUi.h"
#include "SampleTables.h"
#include "StyleColumns.h"
#include "TextFile.h"

// Linked with -Wl,--wrap=open,--wrap=open64: every open() of our own code comes here first. Below
// kInjectFolder it fails with the error a test asks for, as many times as asked.
namespace {
constexpr char kInjectFolder[] = "/dovadude-injected/";
int g_nInjectedError = 0;
int g_nInjectionsLeft = 0;
} // namespace

extern "C" int __real_open(const char* path, int flags, ...);
extern "C" int __real_open64(const char* path, int flags, ...);

namespace {
bool Injected(const char* path) {
    if (g_nInjectionsLeft == 0 || std::strncmp(path, kInjectFolder, sizeof kInjectFolder - 1) != 0)
        return false;
    --g_nInjectionsLeft;
    errno = g_nInjectedError;
    return true;
}
} // namespace

// Both names, whichever the headers chose for the file offsets of this build.
#define DOVADUDE_WRAP_OPEN(name)                                                                   \
    extern "C" int __wrap_##name(const char* path, int flags, ...) {                               \
        mode_t mode = 0;                                                                           \
        if ((flags & O_CREAT) != 0) {                                                              \
            va_list args;                                                                          \
            va_start(args, flags);                                                                 \
            mode = va_arg(args, mode_t);                                                           \
            va_end(args);                                                                          \
        }                                                                                          \
        return Injected(path) ? -1 : __real_##name(path, flags, mode);                             \
    }
DOVADUDE_WRAP_OPEN(open)
DOVADUDE_WRAP_OPEN(open64)

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the export opens a file with: the cause's text for the path as the user chose it.
QString OpenFailureText(const QString& path) {
    const std::u16string chosen = path.toStdU16String();
    CTextFile file;
    const std::u16string text =
        FileErrorText(file.Open(chosen, std::filesystem::path(path.toStdString())), chosen);
    return QString::fromStdU16String(text);
}

// What Output opens a file with: the same text, and nothing written on the way.
QString ReplacingFailureText(const QString& path) {
    const std::u16string chosen = path.toStdU16String();
    CTextFile file;
    const FileErrorCause cause =
        file.OpenReplacing(chosen, std::filesystem::path(path.toStdString()));
    return QString::fromStdU16String(FileErrorText(cause, chosen));
}

// Plays the user through modal windows: each step waits until its kind of window is the active
// modal one, then acts on it. Message boxes that no step waits for are noted and closed.
class CUser : public QObject {
public:
    using Action = std::function<void(QWidget*)>;

    template <typename Window> void On(std::function<void(Window*)> action) {
        // dynamic_cast: the main dialog's class has no meta-object of its own.
        m_steps.push_back({[](QWidget* w) { return dynamic_cast<Window*>(w) != nullptr; },
                           [action](QWidget* w) { action(dynamic_cast<Window*>(w)); }});
    }
    void Start() {
        m_clock.start();
        Poll();
    }
    bool Finished() const { return m_steps.empty(); }
    QStringList m_unexpected;

private:
    struct Step {
        std::function<bool(QWidget*)> m_matches;
        Action m_act;
    };
    void Poll() {
        // A new timer each time: a timer whose handler is still running (here, inside a modal
        // window an action opened) does not fire again. The object's end stops the polling.
        QTimer::singleShot(5, this, [this] { Poll(); });
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible())
            return;
        if (m_bStuck) {
            modal->close();
        } else if (!m_steps.empty() && m_steps.front().m_matches(modal)) {
            const Step step = m_steps.front();
            m_steps.pop_front(); // before acting: the action may open the next window
            m_clock.restart();
            step.m_act(modal);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_unexpected << box->text();
            box->done(QMessageBox::Ok);
        } else if (!m_steps.empty() && m_clock.elapsed() > 20000) {
            m_unexpected << QStringLiteral("stuck at %1").arg(modal->metaObject()->className());
            m_bStuck = true; // close whatever is open, down to the main dialog
        }
    }
    std::deque<Step> m_steps;
    bool m_bStuck = false;
    QElapsedTimer m_clock;
};

void Click(QWidget* window, const char* name) {
    QPushButton* button = window->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A file dialog answered with a full path, as if typed and confirmed with OK.
void Choose(QFileDialog* dialog, const QString& path) {
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept, as OK would
}

} // namespace

class ExportFaultTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_strImmutable; // empty when the file system or our rights cannot make one
    QProcess m_running;     // a program whose file is held while it runs
    QString m_strRunning;
    int m_nSocket = -1;

    QString File(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Sets or clears the immutable attribute; false where that is not possible.
    static bool SetImmutable(const QString& path, bool on) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

private slots:
    void initTestCase() {
        // Settings go to a folder of the tests' own, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        QVERIFY(sample::WriteFile(File("colour.ctb").toStdString(),
                                  sample::MakeFile(sample::ColorDependentText(40))));
        QVERIFY(sample::WriteFile(File("named.stb").toStdString(),
                                  sample::MakeFile(sample::NamedText(30))));

        QVERIFY(QFile::link(File("loop.csv"), File("loop.csv")));

        m_nSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(File("socket.csv"));
        QVERIFY(static_cast<std::size_t>(socketPath.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), socketPath.size());
        QCOMPARE(::bind(m_nSocket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("readonly")));
        QVERIFY(QFile::setPermissions(File("readonly"),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadUser));

        QFile readOnly(File("readonly.csv"));
        QVERIFY(readOnly.open(QIODevice::WriteOnly));
        readOnly.close();
        QVERIFY(readOnly.setPermissions(QFile::ReadOwner | QFile::ReadUser));

        QFile immutable(File("immutable.csv"));
        QVERIFY(immutable.open(QIODevice::WriteOnly));
        immutable.close();
        if (SetImmutable(immutable.fileName(), true))
            m_strImmutable = immutable.fileName();

        const QString program = File("sleeping");
        if (QFile::copy(QStringLiteral("/bin/sleep"), program)) {
            m_running.start(program, {QStringLiteral("60")});
            if (m_running.waitForStarted())
                m_strRunning = program;
        }
    }

    void cleanupTestCase() {
        if (!m_strImmutable.isEmpty())
            SetImmutable(m_strImmutable, false);
        QFile::setPermissions(File("readonly"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_running.kill();
        m_running.waitForFinished();
        if (m_nSocket >= 0)
            ::close(m_nSocket);
    }

    // Causes the system can be made to give here, for real.
    void openFailures_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("format"); // the text, with %1 for the path
        QTest::addColumn<bool>("noFileSlots");

        const QString badPath = QStringLiteral("%1 contains an incorrect path.");
        const QString denied = QStringLiteral("Access to %1 was denied.");
        const QString unknown = QStringLiteral("An unknown error occurred while accessing %1.");
        const QString tooMany =
            QStringLiteral("Could not open %1 because there are too many open files.");
        // clang-format off
        QTest::newRow("symbolic link loop")         << File("loop.csv")         << badPath << false;
        QTest::newRow("name too long for a folder") << u'/' + QString(256, u'n') << badPath << false;
        QTest::newRow("too many open files")        << File("new.csv")          << tooMany << true;
        QTest::newRow("socket")                     << File("socket.csv")       << unknown << false;
        // clang-format on
        if (!m_strRunning.isEmpty())
            QTest::newRow("running program")
                << m_strRunning
                << QStringLiteral("Encountered a sharing violation while accessing %1.") << false;
        if (QFileInfo::exists(QStringLiteral("/sys/kernel")))
            QTest::newRow("kernel folder")
                << QStringLiteral("/sys/kernel/dovadude.csv") << denied << false;
        if (!m_strImmutable.isEmpty())
            QTest::newRow("immutable file") << m_strImmutable << denied << false;
        if (::geteuid() != 0) {
            QTest::newRow("read-only folder") << File("readonly/new.csv") << denied << false;
            QTest::newRow("read-only file") << File("readonly.csv") << denied << false;
        }
    }

    void openFailures() {
        QFETCH(QString, path);
        QFETCH(QString, format);
        QFETCH(bool, noFileSlots);

        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        if (noFileSlots) {
            rlimit none = limit;
            none.rlim_cur = 0;
            ::setrlimit(RLIMIT_NOFILE, &none);
        }
        const QString text = OpenFailureText(path);
        const QString replacing = ReplacingFailureText(path);
        ::setrlimit(RLIMIT_NOFILE, &limit);

        if (path == m_strRunning && text.isEmpty())
            QSKIP("this kernel lets a running program's file be written");
        QCOMPARE(text, format.arg(path));
        QCOMPARE(replacing, text);
        QVERIFY(!QFileInfo::exists(File("new.csv")));
        const QStringList temporary = {QStringLiteral(".dovadude-*")};
        QCOMPARE(QDir(m_dir.path()).entryList(temporary, QDir::Files | QDir::Hidden), {});
        QCOMPARE(QDir(File("readonly")).entryList(temporary, QDir::Files | QDir::Hidden), {});
    }

    // Causes this system gives only where root cannot go or hardware fails: each of the
    // system's error codes, given to the open of the export file, and the text it leads to.
    void systemErrorTexts_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("times");
        QTest::addColumn<QString>("format");

        const QString badPath = QStringLiteral("%1 contains an incorrect path.");
        const QString denied = QStringLiteral("Access to %1 was denied.");
        const QString tooMany =
            QStringLiteral("Could not open %1 because there are too many open files.");
        const QString sharing =
            QStringLiteral("Encountered a sharing violation while accessing %1.");
        const QString diskFull = QStringLiteral("Disk full while accessing %1.");
        const QString unknown = QStringLiteral("An unknown error occurred while accessing %1.");
        // clang-format off
        QTest::newRow("ENOENT")       << ENOENT       << 1 << badPath;
        QTest::newRow("ENOTDIR")      << ENOTDIR      << 1 << badPath;
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 1 << badPath;
        QTest::newRow("ELOOP")        << ELOOP        << 1 << badPath;
        QTest::newRow("EINVAL")       << EINVAL       << 1 << badPath;
        QTest::newRow("EILSEQ")       << EILSEQ       << 1 << badPath;
        QTest::newRow("EACCES")       << EACCES       << 1 << denied;
        QTest::newRow("EPERM")        << EPERM        << 1 << denied;
        QTest::newRow("EROFS")        << EROFS        << 1 << denied;
        QTest::newRow("EISDIR")       << EISDIR       << 1 << denied;
        QTest::newRow("EMFILE")       << EMFILE       << 1 << tooMany;
        QTest::newRow("ENFILE")       << ENFILE       << 1 << tooMany;
        QTest::newRow("EBADF")        << EBADF        << 1 << QStringLiteral("An incorrect file handle was associated with %1.");
        QTest::newRow("EIO")          << EIO          << 1 << QStringLiteral("Encountered a hardware I/O error while accessing %1.");
        QTest::newRow("ETXTBSY")      << ETXTBSY      << 1 << sharing;
        QTest::newRow("EBUSY")        << EBUSY        << 1 << sharing;
        QTest::newRow("ENOSPC")       << ENOSPC       << 1 << diskFull;
        QTest::newRow("EDQUOT")       << EDQUOT       << 1 << diskFull;
        QTest::newRow("ENXIO")        << ENXIO        << 1 << unknown;
        QTest::newRow("EOVERFLOW")    << EOVERFLOW    << 1 << unknown;
        QTest::newRow("ENOMEM")       << ENOMEM       << 1 << unknown;
        // Interrupted twice, then the system's own answer: there is no such folder.
        QTest::newRow("EINTR")        << EINTR        << 2 << badPath;
        // clang-format on
    }

    void systemErrorTexts() {
        QFETCH(int, error);
        QFETCH(int, times);
        QFETCH(QString, format);
        const QString path = QString::fromLatin1(kInjectFolder) + QStringLiteral("list.csv");
        g_nInjectedError = error;
        g_nInjectionsLeft = times;
        QCOMPARE(OpenFailureText(path), format.arg(path));
        QCOMPARE(g_nInjectionsLeft, 0);
    }

    // The whole run as a user has it: start, load a file, load another, export onto an existing
    // file but decline to replace it, export again and confirm, close. Under the leak sanitizer
    // nothing of it may stay allocated.
    void wholeRunReplacesOnlyWhatTheUserConfirmed() {
        const QString target = File("list.csv");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old content\r\n");
        }
        QByteArray afterDeclined, afterConfirmed;
        int confirmations = 0;

        CUser user;
        user.On<CQtDialogWindow>([&](CQtDialogWindow* main) { Click(main, "IDC_BUTTON_BROWSE"); });
        user.On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, File("colour.ctb")); });
        user.On<CQtDialogWindow>([&](CQtDialogWindow* main) { Click(main, "IDC_BUTTON_BROWSE"); });
        user.On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, File("named.stb")); });
        user.On<CQtDialogWindow>([&](CQtDialogWindow* main) { Click(main, "IDC_BUTTON_OUTPUT"); });
        user.On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, target); });
        user.On<QMessageBox>([&](QMessageBox* ask) {
            ++confirmations;
            ask->button(QMessageBox::No)->click();
        });
        // Declined: the save dialog is still open; cancel it.
        user.On<QFileDialog>([&](QFileDialog* dialog) { dialog->reject(); });
        user.On<CQtDialogWindow>([&](CQtDialogWindow* main) {
            afterDeclined = ReadAll(target);
            Click(main, "IDC_BUTTON_OUTPUT");
        });
        user.On<QFileDialog>([&](QFileDialog* dialog) { Choose(dialog, target); });
        user.On<QMessageBox>([&](QMessageBox* ask) {
            ++confirmations;
            ask->button(QMessageBox::Yes)->click();
        });
        user.On<CQtDialogWindow>([&](CQtDialogWindow* main) {
            afterConfirmed = ReadAll(target);
            QTest::keyClick(main, Qt::Key_Escape);
        });

        CQtUi ui;
        theApp.InitFramework(ui, u"/usr/bin/dovadude");
        user.Start();
        QCOMPARE(theApp.InitInstance(), false);

        QCOMPARE(user.m_unexpected, QStringList());
        QVERIFY(user.Finished());
        QCOMPARE(confirmations, 2);
        QCOMPARE(afterDeclined, QByteArray("old content\r\n"));

        CPlotStyleTable named;
        QCOMPARE(plotstyle::LoadPlotStyleFile(File("named.stb").toStdString(), named),
                 plotstyle::LoadOutcome::Loaded);
        std::vector<std::vector<std::u16string>> rows;
        for (const CColorStyle& style : named.m_arrStyles)
            rows.push_back(FormatStyleRow(style, named));
        QCOMPARE(afterConfirmed,
                 QByteArray::fromStdString(content::CsvFile(StyleColumnTitles(), rows)));
    }
};

QTEST_MAIN(ExportFaultTest)
#include "ExportFaultTest.moc"
