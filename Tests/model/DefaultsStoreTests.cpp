#include "model/WriteFailure.h"
#include "platform/defaults/DefaultsStore.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class DefaultsStoreTest : public testing::Test
{
protected:
    QString path() const { return m_dir.path() + QStringLiteral("/Tarvo/settings.json"); }

    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/Tarvo"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readFile(const QString& name) const
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the link at `path` holds, as written; empty when it is no link.
    static QString linkText(const QString& path)
    {
        char text[4096];
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), text, sizeof text);
        return n < 0 ? QString() : QFile::decodeName(QByteArray(text, int(n)));
    }

    QTemporaryDir m_dir{QString::fromLocal8Bit(qgetenv("TARVO_TEST_HOME")) + QStringLiteral("/defaults-XXXXXX")};
};

} // namespace

TEST_F(DefaultsStoreTest, StoresAcrossInstancesAndOnlyWritesOnChange)
{
    {
        DefaultsStore store(path());
        EXPECT_FALSE(store.data(QStringLiteral("a")));
        EXPECT_FALSE(QFile::exists(path()));
        QString error;
        EXPECT_TRUE(store.setData(QStringLiteral("a"), "{\"x\":1}", &error)) << error.toStdString();
        EXPECT_TRUE(store.setValue(QStringLiteral("b"), 7));
    }
    DefaultsStore again(path());
    EXPECT_EQ(again.data(QStringLiteral("a")), QByteArray("{\"x\":1}"));
    EXPECT_EQ(again.value(QStringLiteral("b")), QJsonValue(7));
    // A value that is not text is not data.
    EXPECT_FALSE(again.data(QStringLiteral("b")));
    EXPECT_TRUE(again.remove(QStringLiteral("a")));
    EXPECT_FALSE(DefaultsStore(path()).contains(QStringLiteral("a")));
    EXPECT_FALSE(again.setData(QStringLiteral("c"), QByteArray("\xff\xfe", 2)));
}

TEST_F(DefaultsStoreTest, UnreadableFileCountsAsEmptyAndIsKeptAside)
{
    const QByteArray cases[] = {"{\"a\":\"trunc", "not json at all", "[1,2,3]", QByteArray("\x00\x01", 2)};
    for (const QByteArray& bytes : cases) {
        QDir(m_dir.path()).removeRecursively();
        writeFile(bytes);
        DefaultsStore store(path());
        EXPECT_TRUE(store.values().isEmpty());
        // Reading changes nothing on disk.
        EXPECT_EQ(readFile(path()), bytes);

        ASSERT_TRUE(store.setValue(QStringLiteral("k"), true));
        EXPECT_EQ(readFile(path() + QStringLiteral(".unreadable")), bytes);
        EXPECT_EQ(DefaultsStore(path()).value(QStringLiteral("k")), QJsonValue(true));
    }

    // A second unreadable file does not replace the first one kept aside.
    writeFile("garbage 2");
    DefaultsStore store(path());
    ASSERT_TRUE(store.setValue(QStringLiteral("k"), false));
    EXPECT_EQ(readFile(path() + QStringLiteral(".unreadable")), cases[3]);
    EXPECT_EQ(readFile(path() + QStringLiteral(".unreadable.2")), QByteArray("garbage 2"));
}

// Only a regular file of a sane size is read (a link to one is followed):
// a link to an endless device, a pipe nobody writes to, or a file far larger
// than any record is never read, counts as empty, and is set aside like an
// unreadable file before the first write. A pipe must not stop the load.
TEST_F(DefaultsStoreTest, OnlyARegularFileOfASaneSizeIsRead)
{
    enum Kind { linkToZero, pipe, huge, linkToFile };
    for (const Kind kind : {linkToZero, pipe, huge, linkToFile}) {
        SCOPED_TRACE(int(kind));
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path() + QStringLiteral("/Tarvo"));
        const QByteArray file = QFile::encodeName(path());
        const QString elsewhere = m_dir.path() + QStringLiteral("/real.json");
        switch (kind) {
        case linkToZero:
            ASSERT_EQ(::symlink("/dev/zero", file.constData()), 0);
            break;
        case pipe:
            ASSERT_EQ(::mkfifo(file.constData(), 0600), 0);
            break;
        case huge:
            // Valid JSON, and larger than the bound.
            writeFile("{\"a\":\"" + QByteArray(int(DefaultsStore::maxFileBytes), 'x') + "\"}");
            break;
        case linkToFile: {
            QFile real(elsewhere);
            ASSERT_TRUE(real.open(QIODevice::WriteOnly));
            real.write(R"({"a":"kept"})");
            real.close();
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), file.constData()), 0);
            break;
        }
        }
        DefaultsStore store(path());
        if (kind == linkToFile) {
            EXPECT_EQ(store.data(QStringLiteral("a")), QByteArray("kept"));
            continue;
        }
        EXPECT_TRUE(store.values().isEmpty());
        ASSERT_TRUE(store.setValue(QStringLiteral("k"), true));
        struct stat aside {};
        ASSERT_EQ(::lstat(QFile::encodeName(path() + QStringLiteral(".unreadable")).constData(), &aside), 0);
        EXPECT_EQ(S_ISLNK(aside.st_mode), kind == linkToZero);
        EXPECT_EQ(S_ISFIFO(aside.st_mode), kind == pipe);
        EXPECT_EQ(S_ISREG(aside.st_mode), kind == huge);
        EXPECT_EQ(DefaultsStore(path()).value(QStringLiteral("k")), QJsonValue(true));
    }
}

// Settings kept elsewhere through links (a dotfiles folder, a store that
// layered set-ups link into): a write reaches the file at the end of the
// chain and every link stays as it was. Each row makes `links` (name and
// what it points at, in order), the last of which names `real`.
TEST_F(DefaultsStoreTest, WritesThroughEveryLinkToTheFileAtTheEnd)
{
    struct Link
    {
        const char* name;
        const char* target; // "@" stands for the test folder
    };
    struct Case
    {
        const char* what;
        QList<Link> links;
        const char* real; // the file that must hold the values
        bool exists; // the real file is there before the first write
    };
    const Case cases[] = {
        {"one link", {{"Tarvo/settings.json", "@/store/real.json"}}, "store/real.json", true},
        {"two links",
         {{"Tarvo/settings.json", "@/dotfiles/tarvo.json"}, {"dotfiles/tarvo.json", "@/store/real.json"}},
         "store/real.json", true},
        {"relative links, three in a row",
         {{"Tarvo/settings.json", "../dotfiles/tarvo.json"},
          {"dotfiles/tarvo.json", "../store/layer.json"},
          {"store/layer.json", "deep/real.json"}},
         "store/deep/real.json", true},
        {"a dangling link", {{"Tarvo/settings.json", "@/store/new.json"}}, "store/new.json", false},
        // The settings folder is itself a link; the file in it links on with
        // a relative path, which counts from the real folder.
        {"a linked folder",
         {{"Tarvo", "@/dotfiles/config"}, {"dotfiles/config/settings.json", "../../store/real.json"}},
         "store/real.json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(m_dir.path()).removeRecursively();
        const QString root = m_dir.path() + QLatin1Char('/');
        for (const char* folder : {"Tarvo", "dotfiles/config", "store/deep"})
            QDir().mkpath(root + QLatin1String(folder));
        if (c.links.front().name == QLatin1String("Tarvo"))
            QDir(root + QStringLiteral("Tarvo")).removeRecursively();
        for (const Link& link : c.links) {
            const QString target = QString::fromUtf8(link.target).replace(QStringLiteral("@"), m_dir.path());
            ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(root + QLatin1String(link.name)).constData()), 0);
        }
        const QString real = root + QLatin1String(c.real);
        if (c.exists) {
            QFile file(real);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"a":1})");
        }
        DefaultsStore store(path());
        EXPECT_EQ(store.value(QStringLiteral("a")).has_value(), c.exists);
        ASSERT_TRUE(store.setValue(QStringLiteral("a"), 2));
        ASSERT_TRUE(store.setValue(QStringLiteral("b"), 3));

        EXPECT_EQ(QJsonDocument::fromJson(readFile(real)).object().value(QStringLiteral("b")), QJsonValue(3));
        for (const Link& link : c.links) {
            EXPECT_EQ(linkText(root + QLatin1String(link.name)),
                      QString::fromUtf8(link.target).replace(QStringLiteral("@"), m_dir.path()))
                << link.name;
        }
        // Nothing of the write is left anywhere.
        QStringList partials;
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            if (name.contains(QStringLiteral(".tarvo-partial-")))
                partials.append(name);
        }
        EXPECT_TRUE(partials.isEmpty()) << partials.join(u' ').toStdString();
        EXPECT_EQ(DefaultsStore(path()).value(QStringLiteral("a")), QJsonValue(2));
    }
}

// Links that go round in a loop: the write fails and says why, and every
// file and link stays as it was.
TEST_F(DefaultsStoreTest, ALoopOfLinksIsAFailureThatChangesNothing)
{
    QDir().mkpath(m_dir.path() + QStringLiteral("/Tarvo"));
    DefaultsStore store(path());
    // Made after the load, so that the write meets it.
    const QString other = m_dir.path() + QStringLiteral("/other.json");
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(path()).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(path()).constData(), QFile::encodeName(other).constData()), 0);
    QString error;
    EXPECT_FALSE(store.setValue(QStringLiteral("a"), 1, &error));
    EXPECT_TRUE(error.contains(path())) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("loop"))) << error.toStdString();
    EXPECT_FALSE(store.contains(QStringLiteral("a")));
    EXPECT_EQ(linkText(path()), other);
    EXPECT_EQ(linkText(other), path());
    EXPECT_EQ(QDir(m_dir.path() + QStringLiteral("/Tarvo")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("settings.json")});
}

// The temporaries of a write killed while it went through links lie beside
// the file at the end of the chain (or, from an earlier version, beside a
// link on the way): each is removed on load; the user's own files there stay.
TEST_F(DefaultsStoreTest, TemporariesBesideTheLinkedFileAreRemovedOnLoad)
{
    const QString root = m_dir.path() + QLatin1Char('/');
    for (const char* folder : {"Tarvo", "dotfiles", "store"})
        QDir().mkpath(root + QLatin1String(folder));
    ASSERT_EQ(::symlink("../dotfiles/tarvo.json", QFile::encodeName(path()).constData()), 0);
    ASSERT_EQ(::symlink("../store/real.json", QFile::encodeName(root + QStringLiteral("dotfiles/tarvo.json")).constData()), 0);
    QFile real(root + QStringLiteral("store/real.json"));
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.write(R"({"a":1})");
    real.close();
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    struct Sibling
    {
        const char* name;
        bool kept;
    };
    const Sibling siblings[] = {
        {"store/.real.json.tarvo-partial-aB3xY9", false},
        {"dotfiles/.tarvo.json.tarvo-partial-Qw12er", false},
        {"Tarvo/.settings.json.tarvo-partial-Zx98cv", false},
        {"store/real.json.backup", true},
        {"store/.real.json.tarvo-partial-abc", true},
        {"store/.other.json.tarvo-partial-aB3xY9", true},
    };
    for (const Sibling& s : siblings) {
        QFile file(root + QLatin1String(s.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    DefaultsStore store(path());
    EXPECT_EQ(store.value(QStringLiteral("a")), QJsonValue(1));
    for (const Sibling& s : siblings)
        EXPECT_EQ(QFile::exists(root + QLatin1String(s.name)), s.kept) << s.name;
}

TEST_F(DefaultsStoreTest, WrongTypedValueLosesNothingElse)
{
    writeFile(R"({"tarvo.settings.v1":{"scene":"misty-lake"},"other":"kept"})");
    DefaultsStore store(path());
    EXPECT_FALSE(store.data(QStringLiteral("tarvo.settings.v1")));
    ASSERT_TRUE(store.setData(QStringLiteral("new"), "x"));
    DefaultsStore again(path());
    EXPECT_EQ(again.data(QStringLiteral("other")), QByteArray("kept"));
    EXPECT_TRUE(again.value(QStringLiteral("tarvo.settings.v1"))->isObject());
}

TEST_F(DefaultsStoreTest, FailedWriteIsReportedAndLeavesTheOldFile)
{
    DefaultsStore store(path());
    ASSERT_TRUE(store.setData(QStringLiteral("a"), "old"));
    const QByteArray before = readFile(path());
    {
        WriteFailure full;
        QString error;
        EXPECT_FALSE(store.setData(QStringLiteral("a"), "new", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(readFile(path()), before);
    EXPECT_EQ(store.data(QStringLiteral("a")), QByteArray("old"));
    EXPECT_EQ(QDir(m_dir.path() + QStringLiteral("/Tarvo")).entryList(QDir::Files), QStringList{"settings.json"});
}

TEST_F(DefaultsStoreTest, ReadOnlyFolderIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    DefaultsStore store(path());
    ASSERT_TRUE(store.setData(QStringLiteral("a"), "old"));
    const QString folder = m_dir.path() + QStringLiteral("/Tarvo");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(store.setData(QStringLiteral("a"), "new"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(DefaultsStore(path()).data(QStringLiteral("a")), QByteArray("old"));
}

TEST_F(DefaultsStoreTest, RewritesOnlyWhenAValueChanges)
{
    auto inode = [this] {
        struct stat info {};
        return ::stat(QFile::encodeName(path()).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    DefaultsStore store(path());
    ASSERT_TRUE(store.setValue(QStringLiteral("a"), 1));
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    // Every write replaces the file, so the same file means no write.
    EXPECT_TRUE(store.setValue(QStringLiteral("a"), 1));
    EXPECT_EQ(inode(), first);
    EXPECT_TRUE(DefaultsStore(path()).setValue(QStringLiteral("a"), 1));
    EXPECT_EQ(inode(), first);
    EXPECT_TRUE(store.setValue(QStringLiteral("a"), 2));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(DefaultsStore(path()).value(QStringLiteral("a")), QJsonValue(2));

    // Someone else wrote the file since: the same value is written again.
    EXPECT_TRUE(DefaultsStore(path()).setValue(QStringLiteral("a"), 3));
    EXPECT_TRUE(store.setValue(QStringLiteral("a"), 2));
    EXPECT_EQ(DefaultsStore(path()).value(QStringLiteral("a")), QJsonValue(2));
}

TEST_F(DefaultsStoreTest, TemporariesOfAKilledWriteAreRemovedOnLoad)
{
    writeFile("{\"a\":1}");
    const QString folder = m_dir.path() + QStringLiteral("/Tarvo/");
    const QDateTime longAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    struct Sibling
    {
        const char* name;
        bool old;
        bool kept;
    };
    const Sibling siblings[] = {
        {".settings.json.tarvo-partial-aB3xY9", true, false}, // left by a killed write
        {".settings.json.tarvo-partial-Qw12er", false, true}, // a write still going on
        // The user's own files, whatever they look like.
        {"settings.json.unreadable", true, true},
        {"settings.json.backup", true, true},
        {"settings.json.old123", true, true},
        {"settings.json.aB3xY9", true, true},
        {".settings.json.tarvo-partial-aB3xY9.bak", true, true},
        {".settings.json.tarvo-partial-abc", true, true},
        {".other.json.tarvo-partial-aB3xY9", true, true},
    };
    for (const Sibling& s : siblings) {
        QFile file(folder + QLatin1String(s.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        if (s.old) {
            ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
    }
    DefaultsStore store(path());
    EXPECT_EQ(store.value(QStringLiteral("a")), QJsonValue(1));
    for (const Sibling& s : siblings)
        EXPECT_EQ(QFile::exists(folder + QLatin1String(s.name)), s.kept) << s.name;

    // A write leaves nothing of its own behind, and the file keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0640), 0);
    EXPECT_TRUE(store.setValue(QStringLiteral("a"), 2));
    struct stat written {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &written), 0);
    EXPECT_EQ(written.st_mode & 0777, 0640u);
    const QStringList after = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The siblings kept, and the file itself.
    EXPECT_EQ(after.size(), qsizetype(std::size(siblings))) << after.join(u' ').toStdString();
}

TEST_F(DefaultsStoreTest, LaterWritesKeepTheirOrderAndTheLastWins)
{
    DefaultsStore store(path());
    std::mutex mutex;
    QList<QByteArray> reported; // what the file held as each report came
    int failed = 0;
    const auto done = [&](bool written, const QString&) {
        const std::lock_guard lock(mutex);
        failed += written ? 0 : 1;
        reported.append(readFile(path()));
    };
    for (int n = 1; n <= 200; ++n)
        ASSERT_TRUE(store.setDataLater(QStringLiteral("a"), QByteArray::number(n), done));
    // In memory at once; on disk once the writer is done.
    EXPECT_EQ(store.data(QStringLiteral("a")), QByteArray("200"));
    EXPECT_TRUE(store.finishWrites());
    EXPECT_EQ(DefaultsStore(path()).data(QStringLiteral("a")), QByteArray("200"));
    {
        const std::lock_guard lock(mutex);
        EXPECT_EQ(failed, 0);
        ASSERT_FALSE(reported.isEmpty());
        // Never an older value after a newer one, and the last report is the last value.
        int last = 0;
        for (const QByteArray& bytes : reported) {
            const int n = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("a")).toString().toInt();
            EXPECT_GT(n, last);
            last = n;
        }
        EXPECT_EQ(last, 200);
    }
    EXPECT_FALSE(store.setDataLater(QStringLiteral("b"), QByteArray("\xff\xfe", 2), done));
    EXPECT_FALSE(store.contains(QStringLiteral("b")));

    // A write that waits comes after the later ones and holds them.
    store.setDataLater(QStringLiteral("a"), "later", {});
    EXPECT_TRUE(store.setData(QStringLiteral("c"), "now"));
    DefaultsStore reread(path());
    EXPECT_EQ(reread.data(QStringLiteral("a")), QByteArray("later"));
    EXPECT_EQ(reread.data(QStringLiteral("c")), QByteArray("now"));
}

TEST_F(DefaultsStoreTest, FailedLaterWriteIsReportedAndKeptInMemory)
{
    DefaultsStore store(path());
    ASSERT_TRUE(store.setData(QStringLiteral("a"), "old"));
    {
        WriteFailure full;
        std::mutex mutex;
        QString error;
        ASSERT_TRUE(store.setDataLater(QStringLiteral("a"), "new", [&](bool written, const QString& message) {
            const std::lock_guard lock(mutex);
            error = written ? QStringLiteral("written") : message;
        }));
        QString finished;
        EXPECT_FALSE(store.finishWrites(&finished));
        EXPECT_FALSE(finished.isEmpty());
        const std::lock_guard lock(mutex);
        EXPECT_EQ(error, finished);
    }
    EXPECT_EQ(store.data(QStringLiteral("a")), QByteArray("new"));
    EXPECT_EQ(DefaultsStore(path()).data(QStringLiteral("a")), QByteArray("old"));
    // Not skipped as unchanged: the file never got it.
    EXPECT_TRUE(store.setData(QStringLiteral("b"), "more"));
    EXPECT_EQ(DefaultsStore(path()).data(QStringLiteral("a")), QByteArray("new"));
}

TEST_F(DefaultsStoreTest, TheStoreGoingAwayWritesWhatIsQueued)
{
    {
        DefaultsStore store(path());
        for (int n = 1; n <= 50; ++n)
            store.setDataLater(QStringLiteral("a"), QByteArray::number(n), {});
    }
    EXPECT_EQ(DefaultsStore(path()).data(QStringLiteral("a")), QByteArray("50"));
}
