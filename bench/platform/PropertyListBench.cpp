// Property lists of about 1 MB and 2 MB, of every shape that once cost the reader seconds, gigabytes or its stack,
// beside plain lists of the same size: the check before libplist, and the whole read (the check, then libplist,
// for a list that is read), with the whole read's time a byte at both sizes: goal at most 200 ns a byte, so that
// time stays about linear in the file's size. (libplist's own table of keys makes even a plain dictionary of many
// keys cost it more a key as it grows; the check bounds that too.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPropertyList.h"
#include "PropertyListShapes.h"
#include "ZRPropertyList.h"
#include "ZRPropertyListCheck.h"

namespace {

using Ref = zrfuzz::BinaryPropertyList::Ref;
constexpr double kGoalNanosecondsPerByte = 200;

std::string repeated(const std::string& text, size_t bytes) {
  std::string all;
  while (all.size() < bytes) all += text;
  return all;
}

std::string xmlDictionary(const std::function<std::string(size_t)>& member, size_t bytes) {
  std::string list = "<plist version=\"1.0\"><dict>";
  for (size_t i = 0; list.size() < bytes; ++i) list += member(i);
  return list + "</dict></plist>";
}

std::string xmlPlainKeys(size_t bytes) {
  return xmlDictionary([](size_t i) { return "<key>key" + std::to_string(i) + "</key><string>value</string>"; }, bytes);
}

std::string binaryPlainKeys(size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  std::vector<std::pair<Ref, Ref>> members;
  for (size_t i = 0; i < bytes / 32; ++i)
    members.emplace_back(list.ascii("key" + std::to_string(i)), list.ascii("value"));
  return list.bytes(list.array({list.dictionary(members)}));
}

// One dictionary under an array of all its other names: refused once the references read pass the limit.
std::string binarySharedNames(size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  const size_t keys = bytes / 24;
  const Ref value = list.boolean(true);
  std::vector<std::pair<Ref, Ref>> members;
  for (size_t i = 0; i < keys; ++i) members.emplace_back(list.ascii(std::to_string(100000 + i)), value);
  const Ref dictionary = list.dictionary(members);
  std::vector<Ref> names;
  for (size_t i = 0; i < keys; ++i) names.push_back(list.alias(dictionary));
  return list.bytes(list.array(names));
}

// A binary dictionary that gives one key again and again, read with the key once.
std::string binaryRepeatedKey(size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  const Ref key = list.ascii("k");
  std::vector<std::pair<Ref, Ref>> members;
  for (size_t i = 0; i < bytes / 14; ++i) members.emplace_back(key, list.boolean(i % 2));
  return list.bytes(list.dictionary(members));
}

std::string xmlNested(size_t bytes) {
  const size_t levels = bytes / 15;
  return "<plist><array>" + repeated("<array>", levels * 7) + repeated("</array>", levels * 8) + "</array></plist>";
}

std::string xmlSharedHashKeys(size_t bytes) {
  return xmlDictionary(
      [](size_t i) { return "<key>" + zrfuzz::hashSharingKey(i, 18) + "</key><true/>"; },
      bytes);
}

std::string xmlKeyGivenAgainFarAway(size_t bytes) {
  const size_t keys = bytes / 50;
  std::string list = "<plist><dict>";
  for (size_t i = 0; i < keys; ++i) list += "<key>k" + std::to_string(i) + "</key><true/>";
  return list + repeated("<key>k" + std::to_string(keys - 1) + "</key><false/>", bytes / 2) + "</dict></plist>";
}

std::string xmlEntities(size_t bytes) {
  return "<plist><dict><key>k</key><string>" + repeated("a&lt;b&amp;c&gt;", bytes) + "</string></dict></plist>";
}

struct Shape {
  const char* name;
  std::string (*make)(size_t bytes);
};

// The median of five runs of `work`, in milliseconds.
double medianMilliseconds(const std::function<void()>& work) {
  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[2];
}

struct Figures {
  size_t bytes;
  bool read;
  double check;
  double whole;
};

Figures measure(const std::string& list) {
  Figures figures{list.size(), zrplatform::parsePropertyListTree(list) != nullptr, 0, 0};
  figures.check = medianMilliseconds([&] { zrplatform::checkPropertyList(list); });
  figures.whole = medianMilliseconds([&] { zrplatform::parsePropertyListTree(list); });
  return figures;
}

double nanosecondsPerByte(const Figures& figures) { return figures.whole * 1e6 / static_cast<double>(figures.bytes); }

}  // namespace

int main() {
  const Shape shapes[] = {
      {"XML, plain keys", xmlPlainKeys},
      {"binary, plain keys", binaryPlainKeys},
      {"binary, a dictionary under all its names", binarySharedNames},
      {"binary, one key given again and again", binaryRepeatedKey},
      {"XML, arrays nested deep", xmlNested},
      {"XML, keys sharing the reader's hash", xmlSharedHashKeys},
      {"XML, a key given again far from its place", xmlKeyGivenAgainFarAway},
      {"XML, a text full of entities", xmlEntities},
  };
  printf("%-44s %9s %8s %9s %9s %9s %9s  %s\n", "list (about 1 MB, then 2 MB)", "bytes", "", "check ms", "read ms",
         "ns/byte", "2 MB", "goal");
  bool allMet = true;
  for (const Shape& shape : shapes) {
    const Figures once = measure(shape.make(1 << 20));
    const Figures twice = measure(shape.make(2 << 20));
    const bool met = std::max(nanosecondsPerByte(once), nanosecondsPerByte(twice)) <= kGoalNanosecondsPerByte;
    allMet = allMet && met;
    printf("%-44s %9zu %8s %9.2f %9.2f %9.1f %9.1f  %s\n", shape.name, once.bytes, once.read ? "read" : "refused",
           once.check, once.whole, nanosecondsPerByte(once), nanosecondsPerByte(twice), met ? "met" : "not met");
  }
  printf("every list read or refused within %.0f ns a byte: %s\n", kGoalNanosecondsPerByte, allMet ? "met" : "not met");
  return 0;
}
