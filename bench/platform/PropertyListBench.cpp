// Property lists of about 1 MB and 2 MB, of every shape that once cost the reader seconds, gigabytes or its stack,
// beside plain lists of the same size: the check before libplist, and the whole read (the check, then libplist,
// for a list that is read), with the whole read's time a byte at both sizes: goal at most 200 ns a byte, so that
// time stays about linear in the file's size. (libplist's own table of keys makes even a plain dictionary of many
// keys cost it more a key as it grows; the check bounds that too.) Then the memory the whole read of the 2 MB list
// takes at its peak, measured in a process of its own, beside the file's size.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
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

// An integer under references to an array of references to it, under arrays 120 deep: a tree of hundreds of
// times the file's nodes, each written a hundred tabs in.
std::string binaryReferencesDeep(size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  const size_t references = bytes / 4;
  const Ref shared = list.array(std::vector<Ref>(references, list.integer(7)));
  Ref level = list.array(std::vector<Ref>(references, shared));
  for (int i = 0; i < 120; ++i) level = list.array({level});
  return list.bytes(list.dictionary({{list.ascii("k"), level}}));
}

// A date under references to an array of references to it.
std::string binaryDateReferences(size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  const size_t references = bytes / 4;
  const Ref shared = list.array(std::vector<Ref>(references, list.date(86400)));
  return list.bytes(list.dictionary({{list.ascii("k"), list.array(std::vector<Ref>(references, shared))}}));
}

// A key given twice beside an offset table of other names, each a byte: read from a copy of the list.
std::string binaryNamesAndARepeatedKey(size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  const Ref key = list.ascii("k");
  const Ref dictionary = list.dictionary({{key, list.boolean(false)}, {key, list.boolean(true)}});
  for (size_t i = 0; i < bytes; ++i) list.alias(key);
  return list.bytes(dictionary);
}

// 4,096 keys sharing the reader's hash beside a datum that makes up the rest of the file.
std::string xmlPaddedSharedHashKeys(size_t bytes) {
  std::string list = "<plist><dict>";
  for (size_t i = 0; i < 4096; ++i) list += "<key>" + zrfuzz::hashSharingKey(i, 18) + "</key><true/>";
  return list + "<key>pad</key><data>" + repeated("AAAA", bytes - list.size()) + "</data></dict></plist>";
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

// A line of /proc/self/status ("VmHWM", the peak resident memory, or "VmRSS", the present), in kilobytes.
long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// The memory the whole read of the list in the file at `path` adds at its peak, in kilobytes: printed by a process
// of this program's own, whose heap holds nothing else.
long peakKilobytesOfReadIn(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const long before = statusKilobytes("VmHWM");
  { auto tree = zrplatform::parsePropertyListTree(list); }
  return statusKilobytes("VmHWM") - before;
}

long peakKilobytesOfRead(const std::string& list) {
  char path[] = "/tmp/property_list_bench_XXXXXX";
  const int file = mkstemp(path);
  if (file < 0 || write(file, list.data(), list.size()) != static_cast<ssize_t>(list.size())) return -1;
  close(file);
  long kilobytes = -1;
  const std::string command = "/proc/" + std::to_string(getpid()) + "/exe --peak-of " + path;
  if (FILE* child = popen(command.c_str(), "r")) {
    if (fscanf(child, "%ld", &kilobytes) != 1) kilobytes = -1;
    pclose(child);
  }
  unlink(path);
  return kilobytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-of") {
    printf("%ld\n", peakKilobytesOfReadIn(argv[2]));
    return 0;
  }
  const Shape shapes[] = {
      {"XML, plain keys", xmlPlainKeys},
      {"binary, plain keys", binaryPlainKeys},
      {"binary, a dictionary under all its names", binarySharedNames},
      {"binary, one key given again and again", binaryRepeatedKey},
      {"XML, arrays nested deep", xmlNested},
      {"XML, keys sharing the reader's hash", xmlSharedHashKeys},
      {"XML, a key given again far from its place", xmlKeyGivenAgainFarAway},
      {"XML, a text full of entities", xmlEntities},
      {"binary, references 120 deep", binaryReferencesDeep},
      {"binary, a date under references", binaryDateReferences},
      {"binary, names and a repeated key", binaryNamesAndARepeatedKey},
      {"XML, keys sharing the hash, padded", xmlPaddedSharedHashKeys},
  };
  printf("%-44s %9s %8s %9s %9s %9s %9s  %s\n", "list (about 1 MB, then 2 MB)", "bytes", "", "check ms", "read ms",
         "ns/byte", "2 MB", "goal");
  bool allMet = true;
  std::vector<std::pair<const char*, std::string>> largest;
  for (const Shape& shape : shapes) {
    const Figures once = measure(shape.make(1 << 20));
    largest.emplace_back(shape.name, shape.make(2 << 20));
    const Figures twice = measure(largest.back().second);
    const bool met = std::max(nanosecondsPerByte(once), nanosecondsPerByte(twice)) <= kGoalNanosecondsPerByte;
    allMet = allMet && met;
    printf("%-44s %9zu %8s %9.2f %9.2f %9.1f %9.1f  %s\n", shape.name, once.bytes, once.read ? "read" : "refused",
           once.check, once.whole, nanosecondsPerByte(once), nanosecondsPerByte(twice), met ? "met" : "not met");
  }
  printf("every list read or refused within %.0f ns a byte: %s\n", kGoalNanosecondsPerByte, allMet ? "met" : "not met");
  printf("\n%-44s %9s %11s %9s\n", "list (about 2 MB)", "bytes", "peak KB", "x file");
  for (const auto& [name, list] : largest) {
    const long peak = peakKilobytesOfRead(list);
    printf("%-44s %9zu %11ld %9.1f\n", name, list.size(), peak, peak * 1024.0 / static_cast<double>(list.size()));
  }
  return 0;
}
