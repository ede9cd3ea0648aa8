/*
 * Implements the typed ports' getters and setters. Each native getter reads through to a connected
 * source, or returns the stored value after its node is brought up to date. Reads of other kinds
 * are converted from that native value. Setters differ in marking: text marks only on a change,
 * colour and sound on every set, and images only when asked.
 */
#include "SGPorts.h"

#include "SGPortConversions.h"

namespace {

const std::string kTrue = "true";
const std::string kFalse = "false";

}  // namespace

bool SGBooleanPort::boolValue() { return readThrough(&SGPort::boolValue, m_value); }
// Returns one of two static strings, so the reference outlives the call.
const std::string& SGBooleanPort::stringValue() { return boolValue() ? kTrue : kFalse; }

int32_t SGIntegerPort::intValue() { return readThrough(&SGPort::intValue, m_value); }
const std::string& SGIntegerPort::stringValue() {
  // The text is formatted afresh on every read into the port's own buffer, so it always follows
  // the current value.
  std::string& text = m_text.get();
  SGFormatInteger(intValue(), text);
  return text;
}

float SGNumberPort::numberValue() { return readThrough(&SGPort::numberValue, m_value); }
// Example: 2.9 gives 2, -2.9 gives -2 and NaN gives 0.
int32_t SGNumberPort::intValue() { return SGTruncateToInt32(numberValue()); }
const std::string& SGNumberPort::stringValue() {
  std::string& text = m_text.get();
  SGFormatNumber(numberValue(), text);
  return text;
}

const std::string& SGStringPort::stringValue() {
  // The template argument is explicit because the getter would deduce a reference type and m_value
  // a plain string. With it, the text is returned by reference.
  return readThrough<const std::string&>(&SGPort::stringValue, m_value);
}
float SGStringPort::numberValue() { return SGReadNumber(stringValue()); }
int32_t SGStringPort::intValue() { return SGReadInteger(stringValue()); }
bool SGStringPort::boolValue() { return SGReadBoolean(stringValue()); }
void SGStringPort::setStringValue(std::string_view text) { storeIfChanged(m_value, text); }
// Assigns without marking anything downstream.
void SGStringPort::storeValue(std::string_view text) { m_value.assign(text); }

SGColor SGColorPort::colorValue() { return readThrough(&SGPort::colorValue, m_value); }
void SGColorPort::setColorValue(const SGColor& color) {
  m_value = color;
  markAsDirty();
}

SGImage SGImagePort::imageValue() { return readThrough(&SGPort::imageValue, m_value); }
void SGImagePort::setValue(const SGImage& image, bool markDirty) {
  m_value = image;
  if (markDirty) markAsDirty();
}

std::shared_ptr<SGSound> SGSoundPort::soundValue() { return readThrough(&SGPort::soundValue, m_value); }
void SGSoundPort::setValue(std::shared_ptr<SGSound> sound) {
  m_value = std::move(sound);
  markAsDirty();
}
