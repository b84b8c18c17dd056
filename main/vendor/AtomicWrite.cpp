/*
 * Chains open, write and commit so that the first failure skips the rest, and reads the error text
 * before cancelling.
 */
#include "main/vendor/AtomicWrite.h"

#include <QSaveFile>

bool ReplaceFileWhole(const QString &path, const QByteArray &text, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}
