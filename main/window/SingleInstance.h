#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Tells whether another copy of the program runs for this user: each copy holds a
// per-user lock file for its whole run, and a copy that cannot take it is not alone.
class SingleInstance {
public:
    explicit SingleInstance(const QString &name, const QString &folder = QString());
    bool OtherCopyRuns() const { return !m_owned; }

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_owned = false;
};
