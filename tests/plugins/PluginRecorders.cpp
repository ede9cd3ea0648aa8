/*
 * Implements the shared test helpers: a tag recorder that installs itself as the plug-in metrics
 * hook for its lifetime and flattens each tag into one line, a URL opener that logs every address
 * it is given, and a writer for one-colour PNG files.
 */
#include "PluginRecorders.h"

#include <algorithm>

#include "RenderTestSupport.h"
#include "ZRPluginMetrics.h"

namespace zrtest {

TagRecorder::TagRecorder() {
  zrplugins::setPluginTagRecorder([this](const std::string& name, const zrtelemetry::Attributes& attributes) {
    std::string line = name;
    for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
    m_tags.push_back(line);
  });
}

TagRecorder::~TagRecorder() { zrplugins::setPluginTagRecorder({}); }

// Returns the lines recorded so far and leaves the list empty, so each take() sees only the tags
// since the previous call.
std::vector<std::string> TagRecorder::take() { return std::exchange(m_tags, {}); }

int TagRecorder::count(const std::string& line) const {
  return static_cast<int>(std::count(m_tags.begin(), m_tags.end(), line));
}

OpenerRecorder::OpenerRecorder(bool accept) : m_accept(accept) { zrshell::setURLOpener(this); }

OpenerRecorder::~OpenerRecorder() { zrshell::setURLOpener(nullptr); }

bool OpenerRecorder::openURL(const std::string& url) {
  opened.push_back(url);
  return m_accept;
}

std::string writePicture(const TempDir& dir, const std::string& relative, int width, int height,
                         std::array<uint8_t, 4> colour) {
  return saveBitmap(dir, relative, makeBitmap32(width, height, std::vector<Pixel>(width * height, colour)), FIF_PNG);
}

}  // namespace zrtest
