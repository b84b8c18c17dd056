/*
 * Makes the numbered failures that list handlers throw, and turns the exceptions they catch into a
 * number and text for the error report.
 */
#include "main/batch/ListErrors.h"

#include <new>

ListError ListError::InvalidArgument() {
    return {5, QStringLiteral("Invalid procedure call or argument")};
}
ListError ListError::Overflow() {
    return {6, QStringLiteral("Overflow")};
}
ListError ListError::NoObject() {
    return {91, QStringLiteral("Object variable or With block variable not set")};
}
ListError ListError::IndexOutOfBounds() {
    return {35600, QStringLiteral("Index out of bounds")};
}

ProgramError ProgramErrorFrom(const std::exception &failure) {
    if (const auto *listError = dynamic_cast<const ListError *>(&failure))
        return listError->Error();
    if (dynamic_cast<const std::bad_alloc *>(&failure))
        return {7, QStringLiteral("Out of memory")};
    if (dynamic_cast<const std::out_of_range *>(&failure))
        return {9, QStringLiteral("Subscript out of range")};
    // Other exceptions share number 5 with InvalidArgument but keep their own what() text, read in
    // the local 8-bit encoding.
    return {5, QString::fromLocal8Bit(failure.what())};
}
