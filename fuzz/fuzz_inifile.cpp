// tarnlook.ini. Any file is read without a crash; the values read from it, written to
// a new file and read again, are the same; and a value's escape reads back as the
// value.

#include "FuzzSupport.h"

#include "main/common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    const QByteArray input = fuzz::Bytes(data, size);

    const QString value = QString::fromUtf8(input);
    FUZZ_CHECK(IniFile::UnescapeValue(IniFile::EscapeValue(value)) == value);

    const QString read = dir.filePath(QStringLiteral("read.ini"));
    {
        QFile file(read);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(input);
    }
    const IniFile::Values values = IniFile(read).ReadSection(QStringLiteral("Tarnlook"));

    const QString written = dir.filePath(QStringLiteral("written.ini"));
    QFile::remove(written);
    // Keys are written as they are: only those a key line can hold take part.
    IniFile::Values writable;
    QStringList seen; // a key written twice is one key, in any letter case
    for (const auto &pair : values)
        if (!seen.contains(pair.first, Qt::CaseInsensitive) && (seen.append(pair.first), true) &&
            !pair.first.isEmpty() && !pair.first.contains(QLatin1Char('=')) && !pair.first.contains(QLatin1Char('\n')) &&
            !pair.first.contains(QLatin1Char('\r')) && !pair.first.startsWith(QLatin1Char('[')) &&
            pair.first.trimmed() == pair.first && !pair.first.startsWith(QLatin1Char(';')))
            writable.append(pair);
    FUZZ_CHECK(IniFile(written).WriteSection(QStringLiteral("Tarnlook"), writable));
    FUZZ_CHECK(IniFile(written).ReadSection(QStringLiteral("Tarnlook")) == writable);
    return 0;
}
