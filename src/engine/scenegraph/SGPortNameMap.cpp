/*
 * Builds the table from the port names the scripts use to SGPortID, once, during static
 * initialisation. A name stands for one id whatever node it belongs to: "x" is the same id for a
 * space and for a particle system. Each node's portForID decides whether it has a port for that id
 * and answers null when it does not.
 */
#include "SGPortNameMap.h"

namespace {

// One name-to-id pair, kept in a plain array of literals that buildMap walks in order.
struct Insertion {
  const char* name;
  SGPortID id;
};

// The names in the order they are inserted; "color", "image", "angle" and "blendingMode" come twice with the same
// id, and the first insertion is the one that stays.
const Insertion kInsertions[] = {
    {"value", SGPortID::value}, {"input1", SGPortID::input1}, {"input2", SGPortID::input2},
    {"operation", SGPortID::operation}, {"output", SGPortID::output}, {"asset", SGPortID::asset},
    {"name", SGPortID::name}, {"r", SGPortID::r}, {"g", SGPortID::g}, {"b", SGPortID::b}, {"a", SGPortID::a},
    {"flipHorizontal", SGPortID::flipHorizontal}, {"flipVertical", SGPortID::flipVertical},
    {"input", SGPortID::input}, {"near", SGPortID::near}, {"far", SGPortID::far},
    {"viewRotation", SGPortID::viewRotation}, {"modelRotation", SGPortID::modelRotation}, {"time", SGPortID::time},
    {"spawnParticles", SGPortID::spawnParticles}, {"numParticles", SGPortID::numParticles},
    {"image", SGPortID::image}, {"direction", SGPortID::direction}, {"lifetime", SGPortID::lifetime},
    {"lifestart", SGPortID::lifestart}, {"color", SGPortID::color}, {"colorTarget", SGPortID::colorTarget},
    {"colorTransitionTime", SGPortID::colorTransitionTime}, {"x", SGPortID::x}, {"y", SGPortID::y},
    {"rotation", SGPortID::rotation}, {"size", SGPortID::size}, {"sizeTarget", SGPortID::sizeTarget},
    {"sizeTransitionTime", SGPortID::sizeTransitionTime}, {"gravityX", SGPortID::gravityX},
    {"gravityY", SGPortID::gravityY}, {"speed", SGPortID::speed}, {"angularVelocity", SGPortID::angularVelocity},
    {"blendingMode", SGPortID::blendingMode}, {"angle", SGPortID::angle}, {"visible", SGPortID::visible},
    {"spacing", SGPortID::spacing}, {"copies", SGPortID::copies}, {"gain", SGPortID::gain},
    {"sound", SGPortID::sound}, {"dx", SGPortID::dx}, {"dy", SGPortID::dy},
    {"sourceRelative", SGPortID::sourceRelative}, {"volume", SGPortID::volume}, {"pitch", SGPortID::pitch},
    {"loop", SGPortID::loop}, {"trigger", SGPortID::trigger}, {"stop", SGPortID::stop}, {"pause", SGPortID::pause},
    {"resume", SGPortID::resume}, {"playing", SGPortID::playing}, {"color", SGPortID::color},
    {"image", SGPortID::image}, {"width", SGPortID::width}, {"height", SGPortID::height},
    {"angle", SGPortID::angle}, {"blendingMode", SGPortID::blendingMode},
    {"horizontalWrapping", SGPortID::horizontalWrapping}, {"verticalWrapping", SGPortID::verticalWrapping},
    {"horizontalAnchor", SGPortID::horizontalAnchor}, {"verticalAnchor", SGPortID::verticalAnchor},
    {"tileWidth", SGPortID::tileWidth}, {"tileHeight", SGPortID::tileHeight}, {"text", SGPortID::text},
    {"font", SGPortID::font}, {"fontSize", SGPortID::fontSize}, {"alignment", SGPortID::alignment},
    {"wrapX", SGPortID::wrapX}, {"wrapY", SGPortID::wrapY}, {"wrapWidth", SGPortID::wrapWidth},
    {"wrapHeight", SGPortID::wrapHeight}, {"wrap", SGPortID::wrap},
};

std::map<std::string, SGPortID, std::less<>> buildMap() {
  std::map<std::string, SGPortID, std::less<>> map;
  // emplace leaves an existing key untouched, which is why the earlier of two entries for the same
  // name stays. Both entries carry the same id, so the result does not depend on which one wins.
  // Names are matched whole and case-sensitively, since std::map compares the strings character by
  // character.
  for (const Insertion& insertion : kInsertions) map.emplace(insertion.name, insertion.id);
  return map;
}

}  // namespace

// std::less<> makes the comparator transparent, so find can take a std::string_view or a C string
// without building a std::string first.
const std::map<std::string, SGPortID, std::less<>> SGPortNameMap = buildMap();
