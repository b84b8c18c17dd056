#include "main/common/ReplaceFileWhole.h"

#include <QSaveFile>

bool ReplaceFileWhole(const QString &path, const QByteArray &text, QString *error) {
    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    // A write that fails while buffered (a full disk) shows only at the flush; the
    // temporary file is then dropped instead of being renamed over the target short.
    if (file.write(text) != text.size() || !file.flush()) {
        fail();
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit())
        return fail();
    return true;
}
