/*
 * Each folder is looked up again on every call: a non-empty environment variable wins, and
 * otherwise the path compiled in as a macro is used.
 */
#include "tests/support/TestPaths.h"

#include <QDir>

namespace TestPaths {

QString SourceDir() {
    const QString fromEnv = qEnvironmentVariable("TARNLOOK_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TARNLOOK_SOURCE_DIR) : fromEnv;
}

QString BinDir() {
    const QString fromEnv = qEnvironmentVariable("TARNLOOK_BIN_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(TARNLOOK_BIN_DIR) : fromEnv;
}

QString Fixture(const QString &relativePath) { return QDir(SourceDir() + "/tests/fixtures").filePath(relativePath); }

} // namespace TestPaths
