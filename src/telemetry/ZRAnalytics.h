// The analytics wrappers: a base whose reporting operations are hooks, the device-facts dictionary the reports
// are labelled with, the wrapper that reports through an analytics client, and one that does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ZRDeviceFacts.h"

namespace zrtelemetry {

class AnalyticsTracker;
class IAnalyticsClient;

// The categories and actions the shell reports with.
extern const char* const ZRACDevleoper;             // "Developer"
extern const char* const ZRACLifecycle;             // "Lifecycle"
extern const char* const ZRAppInstallTrackingKey;   // "firstLaunch" (also the user-defaults key)
extern const char* const ZRAppLaunchedTrackingKey;  // "appLaunch"
extern const char* const ZRPlayGameTrackingKey;     // "playGame"
extern const char* const ZRGAAppHibernateAction;    // "appHibernate"
extern const char* const ZRDataWarehouseAppResume;  // "appResume"
extern const char* const ZRAppExitedTrackingKey;    // "appStop"
extern const char* const ZRProfileTypeKey;          // "profileType"
extern const char* const ZRDeviceModelKey;          // "Model"

class ZRAnalyticsInfo {
 public:
  using Dictionary = std::vector<std::pair<std::string, std::string>>;  // in the order the entries were made

  virtual ~ZRAnalyticsInfo() = default;
  const Dictionary& analyticsData() const { return m_analyticsData; }
  const Dictionary& getAnalyticsData() const { return m_analyticsData; }
  std::optional<std::string> value(const std::string& key) const;

 protected:
  Dictionary m_analyticsData;
};

// "ZRUserID", "ZRAppID", "ZRReleaseID" (those present), "profileType" and "Model".
class ZRAnalyticsIOSInfo : public ZRAnalyticsInfo {
 public:
  explicit ZRAnalyticsIOSInfo(const DeviceFacts& facts);
  // "appstore" without a profile and for a store profile, "adhoc", else "development".
  static const char* profileType(ProfileKind kind);
  // The machine identifier: the kernel's hardware name, e.g. "x86_64".
  static std::string platform();
  // The model name of a machine identifier; an identifier the table does not know stands for itself.
  static std::string platformString(const std::string& machine);
};

class ZRAnalytics {
 public:
  explicit ZRAnalytics(std::unique_ptr<ZRAnalyticsInfo> info) : m_analyticsInfo(std::move(info)) {}
  virtual ~ZRAnalytics() = default;
  ZRAnalytics(const ZRAnalytics&) = delete;
  ZRAnalytics& operator=(const ZRAnalytics&) = delete;

  const ZRAnalyticsInfo& analyticsInfo() const { return *m_analyticsInfo; }

  virtual void initTrackingEngine() {}
  virtual void trackAppInfo(const std::string& text) {}
  virtual void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                          int64_t value) {}
  virtual void trackInAppPurchase(const std::string& productId, const std::string& productName,
                                  const std::string& productPrice) {}
  virtual void startTracking() {}
  virtual void stopTracking() {}

 private:
  std::unique_ptr<ZRAnalyticsInfo> m_analyticsInfo;
};

class ZRGoogleAnalytics : public ZRAnalytics {
 public:
  // Over the client the bundle's settings choose ("ZRAnalyticsEndpointURL" and "ZRAnalyticsTrackingID": the HTTP
  // client when both are set, else a recording one) and the given facts; created on first use, never destroyed.
  static ZRGoogleAnalytics& sharedAnalytics(const DeviceFactsProvider& facts);
  // The client of sharedAnalytics, made on the first call of either.
  static IAnalyticsClient& sharedClient();

  // Sets the client up at once (initTrackingEngine).
  ZRGoogleAnalytics(std::unique_ptr<ZRAnalyticsInfo> info, IAnalyticsClient& client, std::string trackingId);

  void initTrackingEngine() override;
  void trackAppInfo(const std::string& text) override;
  void trackEvent(const std::string& category, const std::string& action, const std::string& label,
                  int64_t value) override;
  void startTracking() override;
  void stopTracking() override;
  bool tracking() const { return m_tracking; }

 private:
  void sendSessionScreenView(const char* sessionControl);

  IAnalyticsClient& m_client;
  const std::string m_trackingId;
  AnalyticsTracker* m_sharedTracker = nullptr;
  bool m_tracking = false;
};

// The same shape, reporting nothing.
class ZRFlurryAnalytics : public ZRAnalytics {
 public:
  static ZRFlurryAnalytics& sharedAnalytics(const DeviceFactsProvider& facts);
  using ZRAnalytics::ZRAnalytics;
};

}  // namespace zrtelemetry
