// The local store's product catalog: a JSON file in the game bundle listing what the game sells.
//
//   { "products": [ { "identifier": "com.example.coins", "kind": "consumable", "title": "100 Coins",
//                     "price": 0.99, "currency": "USD" }, ... ] }
//
// "kind" is "consumable" or "non-consumable"; "price" a number of at least 0; "currency" an ISO 4217 code (three
// capital letters). Identifiers are unique and not empty.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zrplugins {

struct CatalogProduct {
  std::string identifier;
  bool consumable = false;
  std::string title;
  double price = 0.0;
  std::string currency;
};

class StoreCatalog {
 public:
  // The catalog in `text`; nothing, with the reason in *error, when it breaks any rule above.
  static std::optional<StoreCatalog> parse(const std::string& text, std::string* error);
  // The catalog in the file; a missing, unreadable or malformed file gives nothing and the reason.
  static std::optional<StoreCatalog> load(const std::string& path, std::string* error);

  const std::vector<CatalogProduct>& products() const { return m_products; }
  const CatalogProduct* find(const std::string& identifier) const;

 private:
  std::vector<CatalogProduct> m_products;
};

}  // namespace zrplugins
