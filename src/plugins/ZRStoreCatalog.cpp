/*
 * Turns catalog JSON into a list of products. load() reads a bounded file and hands its text to
 * parse(). parse() checks the root, validates each entry with readProduct in order and rejects
 * repeated identifiers. It stops at the first problem and writes that reason to *error. find() is
 * a linear scan in listing order.
 */
#include "ZRStoreCatalog.h"

#include <jansson.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

namespace zrplugins {

namespace {

// Larger files are refused unread: a catalog lists a game's handful of products.
constexpr std::streamoff kMaxCatalogBytes = 1 << 20;

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

// Passes exactly three ASCII capitals: "USD" passes, while "usd" and "USDX" fail. The '\0'
// terminator is not upper case, so the loop stops there and never reads past shorter text.
bool isCurrencyCode(const char* text) {
  for (int i = 0; i < 3; ++i)
    if (!std::isupper(static_cast<unsigned char>(text[i]))) return false;
  return text[3] == '\0';
}

// The entry at `index`, or the reason it is refused.
std::optional<CatalogProduct> readProduct(json_t* entry, size_t index, std::string* reason) {
  // Positions count from 1, so the first entry's errors begin "product 1: ".
  const std::string where = "product " + std::to_string(index + 1) + ": ";
  auto fail = [&](const std::string& what) {
    *reason = where + what;
    return std::nullopt;
  };
  if (!json_is_object(entry)) return fail("is not an object");
  json_t* identifier = json_object_get(entry, "identifier");
  json_t* kind = json_object_get(entry, "kind");
  json_t* title = json_object_get(entry, "title");
  json_t* price = json_object_get(entry, "price");
  json_t* currency = json_object_get(entry, "currency");
  // The type checks are false for a member that is absent, so a missing field and a field of the
  // wrong type give the same message.
  if (!json_is_string(identifier) || json_string_length(identifier) == 0)
    return fail("\"identifier\" must be a text that is not empty");
  if (!json_is_string(kind) || (std::string(json_string_value(kind)) != "consumable" &&
                                std::string(json_string_value(kind)) != "non-consumable"))
    return fail("\"kind\" must be \"consumable\" or \"non-consumable\"");
  if (!json_is_string(title)) return fail("\"title\" must be a text");
  // NaN, infinities and negatives are refused; 0 passes, so a product may be free. Integers and
  // reals both count as numbers.
  if (!json_is_number(price) || !std::isfinite(json_number_value(price)) || json_number_value(price) < 0)
    return fail("\"price\" must be a number of at least 0");
  if (!json_is_string(currency) || !isCurrencyCode(json_string_value(currency)))
    return fail("\"currency\" must be three capital letters");
  return CatalogProduct{json_string_value(identifier), std::string(json_string_value(kind)) == "consumable",
                        json_string_value(title), json_number_value(price), json_string_value(currency)};
}

}  // namespace

std::optional<StoreCatalog> StoreCatalog::parse(const std::string& text, std::string* error) {
  json_error_t parseError;
  // A duplicate key inside any object makes the whole text fail to load, so no value silently
  // replaces another.
  Json root(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES, &parseError), &json_decref);
  if (!root) {
    *error = "not JSON (line " + std::to_string(parseError.line) + ": " + parseError.text + ")";
    return std::nullopt;
  }
  json_t* products = json_object_get(root.get(), "products");
  if (!json_is_array(products)) {
    *error = "no \"products\" list";
    return std::nullopt;
  }
  StoreCatalog catalog;
  // A single bad entry refuses the whole catalog; no partial list is returned.
  for (size_t i = 0; i < json_array_size(products); ++i) {
    auto product = readProduct(json_array_get(products, i), i, error);
    if (!product) return std::nullopt;
    // Each identifier is checked against those already kept, so the second occurrence is the one
    // reported.
    if (catalog.find(product->identifier)) {
      *error = "product " + std::to_string(i + 1) + ": \"" + product->identifier + "\" is listed twice";
      return std::nullopt;
    }
    catalog.m_products.push_back(std::move(*product));
  }
  return catalog;
}

std::optional<StoreCatalog> StoreCatalog::load(const std::string& path, std::string* error) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    *error = path + ": cannot be read";
    return std::nullopt;
  }
  // Opening at the end lets tellg give the size before anything is read; a file over 1048576 bytes
  // is refused.
  if (file.tellg() > kMaxCatalogBytes) {
    *error = path + ": larger than " + std::to_string(kMaxCatalogBytes) + " bytes";
    return std::nullopt;
  }
  file.seekg(0);
  std::ostringstream text;
  text << file.rdbuf();
  auto catalog = parse(text.str(), error);
  // The path is put before parse's reason, as in "path: product 2: ...".
  if (!catalog) *error = path + ": " + *error;
  return catalog;
}

const CatalogProduct* StoreCatalog::find(const std::string& identifier) const {
  for (const auto& product : m_products)
    if (product.identifier == identifier) return &product;
  return nullptr;
}

}  // namespace zrplugins
