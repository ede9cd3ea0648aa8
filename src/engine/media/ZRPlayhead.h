// Where a sound or a music track stands, counted on the process clock rather than asked of the audio device.
// Headless the process clock is virtual, so a script that asks whether a sound still plays gets the same answer
// at the same frame in every run, however fast the device's mixer really went.
#pragma once

class ZRPlayhead {
 public:
  // From the start (`now` on the process clock).
  void start(double now) {
    m_played = 0;
    m_since = now;
    m_running = true;
  }
  // From where it stopped.
  void resume(double now) {
    if (m_running) return;
    m_since = now;
    m_running = true;
  }
  void pause(double now) {
    if (!m_running) return;
    m_played = position(now);
    m_running = false;
  }
  // Seconds of sound per second of clock (a voice's pitch); takes effect from `now`.
  void setRate(double rate, double now) {
    m_played = position(now);
    m_since = now;
    m_rate = rate > 0 ? rate : 0;
  }
  // Within one length of the start (a looping track about to play once more).
  void wrap(double length, double now) {
    if (length <= 0) return;
    const double played = position(now);
    m_played = played - length * static_cast<long long>(played / length);
    m_since = now;
  }
  // Seconds of sound played.
  double position(double now) const { return m_running ? m_played + (now - m_since) * m_rate : m_played; }
  bool running() const { return m_running; }

 private:
  double m_played = 0;
  double m_since = 0;
  double m_rate = 1;
  bool m_running = false;
};
