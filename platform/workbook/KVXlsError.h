#pragma once

#include <stdexcept>
#include <string>

// Every failure of the workbook layer (damaged package, missing part, bad
// argument such as an unknown sheet name) is raised as EXlsError. The text is
// meant for the user: the engine shows it after its own catalog message.
class EXlsError : public std::runtime_error {
public:
    explicit EXlsError(const std::string &aMessage) : std::runtime_error(aMessage) {}
};
