#pragma once
// The user's settings: one object over a key-value storage (QSettings in the application, a
// plain map in tests) that tells every reader when a value changes, which QSettings itself does
// not. Keys are the plain names of SettingsKey.

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace kadrill {

namespace SettingsKey {
inline const QString cloudSyncEnabled = QStringLiteral("cloudSyncEnabled");          // Boolean, default true
inline const QString cloudFolder = QStringLiteral("cloudFolder");                    // path of the sync folder; absent: none
inline const QString libraryLayout = QStringLiteral("libraryLayout");                // "list" or "tiles", default "tiles"
inline const QString editorHideSilhouette = QStringLiteral("editorHideSilhouette");  // Boolean, default false
inline const QString editorLineSlopes = QStringLiteral("editorLineSlopes");          // Boolean, default true
inline const QString editorPathFills = QStringLiteral("editorPathFills");            // Boolean, default true
inline const QString editorProofStrip = QStringLiteral("editorProofStrip");          // Boolean, default false
inline const QString editorProofMode = QStringLiteral("editorProofMode");            // "word" or "spacing", default "word"
inline const QString glyphUnderlays = QStringLiteral("glyphUnderlays");
inline const QString glyphUnderlaysHidden = QStringLiteral("glyphUnderlaysHidden");
inline const QString spacingControl = QStringLiteral("spacingControl");  // default "n"
inline const QString spacingWords = QStringLiteral("spacingWords");      // default "Hamburgefonts minimum"
}  // namespace SettingsKey

// Where the values live. value() of an absent key is an invalid QVariant.
class SettingsStorage {
 public:
  virtual ~SettingsStorage() = default;
  virtual QVariant value(const QString& key) const = 0;
  virtual void setValue(const QString& key, const QVariant& value) = 0;
  virtual void remove(const QString& key) = 0;
};

// The application's storage: QSettings, which on Linux keeps an INI file under ~/.config.
// Scalars come back from such a file as text: a Boolean written as true reads as "true".
class QSettingsStorage final : public SettingsStorage {
 public:
  // The user's settings of the application (organisation and application name of QCoreApplication).
  QSettingsStorage();
  // An INI file of its own.
  explicit QSettingsStorage(const QString& iniFile);
  QVariant value(const QString& key) const override;
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;
  // Writes what is pending to disk (QSettings also does so by itself, soon and at exit).
  void sync();

 private:
  QSettings settings_;
};

// Values in memory only, for tests.
class MemorySettingsStorage final : public SettingsStorage {
 public:
  QVariant value(const QString& key) const override;
  void setValue(const QString& key, const QVariant& value) override;
  void remove(const QString& key) override;

 private:
  QVariantMap values_;
};

class Settings : public QObject {
  Q_OBJECT

 public:
  explicit Settings(std::unique_ptr<SettingsStorage> storage, QObject* parent = nullptr);
  ~Settings() override;

  // The stored value; invalid when absent.
  QVariant value(const QString& key) const;
  bool contains(const QString& key) const { return value(key).isValid(); }

  // A Boolean, stored as one or as text: "true"/"false", "1"/"0" and "YES"/"NO" in any letter
  // case, or the numbers 1 and 0. Anything else, or nothing, is no Boolean: nullopt.
  std::optional<bool> boolValue(const QString& key) const;
  bool boolValue(const QString& key, bool fallback) const { return boolValue(key).value_or(fallback); }
  // A text; nullopt when absent or when the value is no text (a list, a map).
  std::optional<QString> stringValue(const QString& key) const;
  QString stringValue(const QString& key, const QString& fallback) const { return stringValue(key).value_or(fallback); }

  // Stores the value; emits changed(key) when it differs from the stored one. Writing what is
  // already stored (also true over a stored "true") emits nothing.
  void setValue(const QString& key, const QVariant& value);
  void setBool(const QString& key, bool value) { setValue(key, QVariant(value)); }
  void setString(const QString& key, const QString& value) { setValue(key, QVariant(value)); }
  // Removes the key; emits changed(key) when there was a value.
  void remove(const QString& key);

  // Reads a stored value as a Boolean by the rule of boolValue.
  static std::optional<bool> booleanFrom(const QVariant& value);

 signals:
  void changed(const QString& key);

 private:
  std::unique_ptr<SettingsStorage> storage_;
};

}  // namespace kadrill
