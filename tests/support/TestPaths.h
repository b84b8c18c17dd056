#pragma once

#include <QString>

// Where tests find the source tree's fixtures and the built programs.
namespace TestPaths {
QString SourceDir();
QString BinDir(); // tarnlook, tarnlook-cli and the shipped data files
QString Fixture(const QString &relativePath);
} // namespace TestPaths
