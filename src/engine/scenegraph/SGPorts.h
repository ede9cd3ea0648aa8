// The seven typed ports. Each has one native getter, of its own kind: it reads through to the source's getter of
// that kind when connected, and otherwise brings the owner up to date and answers the stored value. Its other
// getters convert the native value (SGPortConversions.h). Setters named setValue/setStringValue/setColorValue
// mark the port's node and everything downstream (the scalar ones only when the value changes); storeValue
// writes the storage without marking.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "SGNode.h"
#include "SGPort.h"

// The text form a number or integer port writes when asked for text: made on the first request, so that the many
// ports never read as text take no room for it (ports are read and set in bulk every frame).
class SGTextBuffer {
 public:
  std::string& get() {
    if (!m_text) m_text = std::make_unique<std::string>();
    return *m_text;
  }

 private:
  std::unique_ptr<std::string> m_text;
};

class SGBooleanPort : public SGPort {
 public:
  using SGPort::setValue;
  bool boolValue() override;
  int32_t intValue() override { return boolValue() ? 1 : 0; }
  float numberValue() override { return boolValue() ? 1.0f : 0.0f; }
  const std::string& stringValue() override;

  void setValue(bool value) { storeIfChanged(m_value, value); }
  void storeValue(bool value) { m_value = value; }
  // The port's own value: no connection followed, nothing computed.
  bool storedValue() const { return m_value; }

 private:
  bool m_value = false;
};

class SGIntegerPort : public SGPort {
 public:
  using SGPort::setValue;
  int32_t intValue() override;
  float numberValue() override { return static_cast<float>(intValue()); }
  bool boolValue() override { return intValue() != 0; }
  // Written into the port's own buffer; good until the next text request on this port.
  const std::string& stringValue() override;

  void setValue(int32_t value) { storeIfChanged(m_value, value); }
  void storeValue(int32_t value) { m_value = value; }

 private:
  int32_t m_value = 0;
  SGTextBuffer m_text;
};

class SGNumberPort : public SGPort {
 public:
  using SGPort::setValue;
  float numberValue() override;
  int32_t intValue() override;
  bool boolValue() override { return numberValue() != 0.0f; }  // a NaN counts as true
  // Written into the port's own buffer; good until the next text request on this port.
  const std::string& stringValue() override;

  // Floats compare with !=, so a NaN always counts as a change.
  void setValue(float value) { storeIfChanged(m_value, value); }
  void storeValue(float value) { m_value = value; }

 private:
  float m_value = 0.0f;
  SGTextBuffer m_text;
};

// A STRING or ASSETNAME port.
class SGStringPort : public SGPort {
 public:
  using SGPort::setValue;
  const std::string& stringValue() override;
  float numberValue() override;
  int32_t intValue() override;
  bool boolValue() override;

  void setStringValue(std::string_view text);
  void storeValue(std::string_view text);
  // The port's own text: no connection followed, nothing computed.
  const std::string& storedValue() const { return m_value; }

 private:
  std::string m_value;
};

class SGColorPort : public SGPort {
 public:
  using SGPort::setValue;
  SGColor colorValue() override;

  void setColorValue(const SGColor& color);  // always marks
  void storeValue(const SGColor& color) { m_value = color; }

 private:
  SGColor m_value;
};

class SGImagePort : public SGPort {
 public:
  using SGPort::setValue;
  SGImage imageValue() override;

  void setValue(const SGImage& image, bool markDirty);
  // Deletes the stored image's texture.
  void freeImage() { m_value.freeImage(); }

 private:
  SGImage m_value;
};

class SGSoundPort : public SGPort {
 public:
  using SGPort::setValue;
  std::shared_ptr<SGSound> soundValue() override;

  void setValue(std::shared_ptr<SGSound> sound);  // always marks
  void storeValue(std::shared_ptr<SGSound> sound) { m_value = std::move(sound); }

 private:
  std::shared_ptr<SGSound> m_value;
};
