#pragma once

#include "platform/FileDialogs.h"

#include <QStringList>

class QWidget;

namespace platform {

// The desktop's file dialogs through QFileDialog.
class QtFileDialogs final : public FileDialogs {
public:
    explicit QtFileDialogs(QWidget *parent = nullptr) : m_parent(parent) {}

    std::optional<QString> Show(const Request &request) override;

    // QFileDialog's name filters for a "|"-separated filter: "Description (patterns)"
    // each, "*.*" read as every file.
    static QStringList NameFilters(const QString &filter);

private:
    QWidget *m_parent;
};

} // namespace platform
