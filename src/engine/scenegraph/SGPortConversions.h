// How a port's value reads as another kind. Text is written and read in the classic "C" locale whatever the
// process's locale, so "2.75" never becomes "2,75".
#pragma once

#include <cstdint>
#include <string>

// Truncates toward zero; a NaN gives 0 and values beyond the 32-bit range give the nearest limit.
int32_t SGTruncateToInt32(double value);

// "%.2f" and "%d" into `text`, which the caller keeps as the port's text buffer.
void SGFormatNumber(float value, std::string& text);
void SGFormatInteger(int32_t value, std::string& text);

// The text read as a standard input stream reads it: leading white space skipped, the longest valid prefix taken,
// 0 (false) when it does not begin with a number; an integer beyond the 32-bit range gives the nearest limit, and
// a boolean is false for 0 and true for any other number.
int32_t SGReadInteger(const std::string& text);
float SGReadNumber(const std::string& text);
bool SGReadBoolean(const std::string& text);
