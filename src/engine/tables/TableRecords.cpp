/*
 * Turns one attribute of a row, column or table element, given as name and value text, into the
 * matching field of the parse record, and skips names it does not know. Every number is read by
 * TableUtil::readLong and then clamped to int, wrapped into an unsigned field or cast to an enum
 * type. The version alone is read as a C-locale double and rounded to float.
 */
#include "TableRecords.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "TableUtil.h"

namespace {

// strtol base 10 (as the "C" locale reads it), kept in the 32-bit range.
long readLong(const char* value) { return TableUtil::readLong(value); }

// A value past INT_MAX, say "3000000000" where long holds it, becomes INT_MAX instead of wrapping.
int readInt(const char* value) {
  long n = readLong(value);
  return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

// Flags and types are 32-bit fields: the value wraps into them as a C conversion would.
unsigned int readUnsigned(const char* value) { return static_cast<unsigned int>(readLong(value)); }

double readVersion(const char* value) {
  // Created once, on the first call, and reused, so '.' is the decimal point whatever locale the
  // process has set.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // The float cast drops the value to single precision, so "0.1" comes back as 0.100000001490116…
  return static_cast<float>(strtod_l(value, nullptr, cLocale));
}

// An exact, case-sensitive match: "ID" is not "id".
bool is(const char* attribute, const char* name) { return strcmp(attribute, name) == 0; }

}  // namespace

void Row::SetAttr(const char* attribute, const char* value) {
  if (is(attribute, "id")) {
    id = readInt(value);
  } else if (is(attribute, "name")) {
    name.assignUtf8(value);
  }
}

void Column::SetAttr(const char* attribute, const char* value) {
  if (is(attribute, "id")) {
    id = readInt(value);
  } else if (is(attribute, "name")) {
    name.assignUtf8(value);
  } else if (is(attribute, "type")) {
    type = static_cast<ColumnType>(readInt(value));
  } else if (is(attribute, "readonly")) {
    // Any nonzero number counts, so "2" gives true, while text that is not a number, such as
    // "true", reads as 0 and gives false.
    readonly = readLong(value) != 0;
  }
}

void Table::SetAttr(const char* attribute, const char* value) {
  if (is(attribute, "version")) {
    version = readVersion(value);
  } else if (is(attribute, "name")) {
    name.assignUtf8(value);
  } else if (is(attribute, "numRows")) {
    numRows = readInt(value);
  } else if (is(attribute, "numCols")) {
    numCols = readInt(value);
  } else if (is(attribute, "flags")) {
    // A negative number wraps: "-1" gives 0xFFFFFFFF.
    flags = readUnsigned(value);
  } else if (is(attribute, "tableType")) {
    tableType = readUnsigned(value);
  } else if (is(attribute, "tableSkew")) {
    tableSkew = static_cast<TableSkew>(readLong(value));
  }
}
