#include "main/batch/SearchFile.h"

#include "main/common/ReplaceFileWhole.h"

#include "main/batch/DomainNames.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace SearchFile {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kRecordEnd = QStringLiteral("\r\n\r\n");

// Files are 8-bit text. Names are written as UTF-8; a file that is not valid UTF-8
// comes from an older 8-bit code page and is read one byte per character.
QString decode(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

QByteArray Text(const SearchListModel &list) {
    if (list.Count() == 0)
        return {};
    QString text;
    for (qint32 i = 0; i < list.Count(); ++i) {
        const SearchRow &row = list.Row(i);
        if (i > 0)
            text += kRecordEnd;
        text += row.text;
        if (!row.available.isEmpty())
            text += kLineEnd + row.available;
    }
    text += kLineEnd;
    return text.toUtf8();
}

QList<SearchRow> Parse(const QByteArray &bytes) {
    QList<SearchRow> rows;
    QString text = decode(bytes);
    // A file without a single CR LF was written with bare LF line ends, as Linux tools
    // write text: its LFs are its line ends. Any CR LF makes the file a CR LF file.
    if (!text.contains(kLineEnd))
        text.replace(QLatin1Char('\n'), kLineEnd);
    text = TrimBlanks(text);
    const QStringList records = text.split(kRecordEnd);
    rows.reserve(records.size());
    for (const QString &record : records) {
        if (record.isEmpty())
            continue;
        const QStringList parts = record.split(kLineEnd);
        SearchRow row;
        if (!parts.at(0).isEmpty()) {
            row.text = parts.at(0);
            if (parts.size() > 1) {
                row.available = parts.at(1);
                row.hasSubItems = true;
            }
        } else if (parts.size() > 1) {
            // The record began with a line break: its second line is the name.
            row.text = parts.at(1);
        } else {
            continue;
        }
        rows.append(std::move(row));
    }
    return rows;
}

bool Write(const QString &path, const SearchListModel &list, QString *error) {
    return ReplaceFileWhole(path, Text(list), error);
}

std::optional<QString> LongLine(QIODevice &file) {
    qsizetype number = 1, length = 0;
    for (;;) {
        const QByteArray chunk = file.read(1024 * 1024);
        if (chunk.isEmpty())
            return std::nullopt;
        for (const char c : chunk) {
            if (c == '\n') {
                ++number;
                length = 0;
            } else if (++length > MaxLineBytes + 1) { // the line's CR may stand before its LF
                return QStringLiteral("Line %1 of the file is longer than %2 KiB.").arg(number).arg(MaxLineBytes / 1024);
            }
        }
    }
}

bool Read(const QString &path, QList<SearchRow> *rows, QString *error) {
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Checked before the file is held in memory: a hostile file must not cost its size
    // many times over.
    const QString tooLarge = QStringLiteral("The file is larger than %1 MiB.").arg(MaxFileBytes / (1024 * 1024));
    if (file.size() > MaxFileBytes)
        return fail(tooLarge);
    if (const std::optional<QString> problem = LongLine(file))
        return fail(*problem);
    if (!file.seek(0))
        return fail(file.errorString());
    // The buffer is sized for the file as measured, not for the limit; a file that has
    // grown since is read on, up to one byte past the limit.
    QByteArray bytes = file.read(file.size() + 1);
    while (bytes.size() <= MaxFileBytes) {
        const QByteArray more = file.read(std::min<qint64>(64 * 1024, MaxFileBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (bytes.size() > MaxFileBytes)
        return fail(tooLarge);
    *rows = Parse(bytes);
    return true;
}

} // namespace SearchFile
