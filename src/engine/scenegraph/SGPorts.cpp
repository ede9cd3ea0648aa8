#include "SGPorts.h"

#include "SGPortConversions.h"

namespace {

const std::string kTrue = "true";
const std::string kFalse = "false";

}  // namespace

bool SGBooleanPort::boolValue() {
  if (SGPort* from = source()) return from->boolValue();
  updateOwner();
  return m_value;
}

const std::string& SGBooleanPort::stringValue() { return boolValue() ? kTrue : kFalse; }

void SGBooleanPort::setValue(bool value) {
  if (value == m_value) return;
  m_value = value;
  markAsDirty();
}

int32_t SGIntegerPort::intValue() {
  if (SGPort* from = source()) return from->intValue();
  updateOwner();
  return m_value;
}

const std::string& SGIntegerPort::stringValue() {
  SGFormatInteger(intValue(), m_text);
  return m_text;
}

void SGIntegerPort::setValue(int32_t value) {
  if (value == m_value) return;
  m_value = value;
  markAsDirty();
}

float SGNumberPort::numberValue() {
  if (SGPort* from = source()) return from->numberValue();
  updateOwner();
  return m_value;
}

int32_t SGNumberPort::intValue() { return SGTruncateToInt32(numberValue()); }

const std::string& SGNumberPort::stringValue() {
  SGFormatNumber(numberValue(), m_text);
  return m_text;
}

void SGNumberPort::setValue(float value) {
  if (!(value != m_value)) return;
  m_value = value;
  markAsDirty();
}

const std::string& SGStringPort::stringValue() {
  if (SGPort* from = source()) return from->stringValue();
  updateOwner();
  return m_value;
}

float SGStringPort::numberValue() { return SGReadNumber(stringValue()); }
int32_t SGStringPort::intValue() { return SGReadInteger(stringValue()); }
bool SGStringPort::boolValue() { return SGReadBoolean(stringValue()); }

void SGStringPort::setStringValue(std::string_view text) {
  if (text == m_value) return;
  m_value.assign(text);
  markAsDirty();
}

void SGStringPort::storeValue(std::string_view text) { m_value.assign(text); }

SGColor SGColorPort::colorValue() {
  if (SGPort* from = source()) return from->colorValue();
  updateOwner();
  return m_value;
}

void SGColorPort::setColorValue(const SGColor& color) {
  m_value = color;
  markAsDirty();
}

SGImage SGImagePort::imageValue() {
  if (SGPort* from = source()) return from->imageValue();
  updateOwner();
  return m_value;
}

void SGImagePort::setValue(const SGImage& image, bool markDirty) {
  m_value = image;
  if (markDirty) markAsDirty();
}

std::shared_ptr<SGSound> SGSoundPort::soundValue() {
  if (SGPort* from = source()) return from->soundValue();
  updateOwner();
  return m_value;
}

void SGSoundPort::setValue(std::shared_ptr<SGSound> sound) {
  m_value = std::move(sound);
  markAsDirty();
}
