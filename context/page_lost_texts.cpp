/*
 * Picks the message and quit label for a page that stopped loading, from the desktop's language
 * names. page_lost_texts tries the names in order; match normalizes each one with tag_of and looks
 * it up in kTexts, and entry_for does the exact lookups. The first name that matches wins, and if
 * none does the first entry of kTexts is used. desktop_language_names copies GLib's list of names
 * so it can be passed straight to page_lost_texts.
 */
#include "context/page_lost_texts.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace op {

namespace {

// One locale's texts; the views point at string literals in kTexts, so they stay valid for the
// whole run, and page_lost_texts copies them into strings.
struct Entry {
  std::string_view locale;
  std::string_view message;
  std::string_view quit;
};

// One entry for each locale of the web client; English first.
constexpr std::array<Entry, 24> kTexts{{
    {"en", "Orvantance Pellit stopped working several times in a row and was not started again.", "Quit"},
    {"de", "Orvantance Pellit hat mehrmals hintereinander aufgehört zu arbeiten und wurde nicht noch einmal gestartet.", "Beenden"},
    {"fr", "Orvantance Pellit a cessé de fonctionner plusieurs fois de suite et n'a pas été relancé.", "Quitter"},
    {"es", "Orvantance Pellit dejó de funcionar varias veces seguidas y no se volvió a iniciar.", "Salir"},
    {"it", "Orvantance Pellit ha smesso di funzionare più volte di seguito e non è stato riavviato.", "Esci"},
    {"pl", "Orvantance Pellit kilka razy z rzędu przestał działać i nie został ponownie uruchomiony.", "Zakończ"},
    {"tr", "Orvantance Pellit arka arkaya birkaç kez çalışmayı durdurdu ve yeniden başlatılmadı.", "Çık"},
    {"ru", "Орвантанс Пеллит несколько раз подряд прекращал работу и больше не запускался.", "Выйти"},
    {"el", "Το Ορβαντάνς Πέλιτ σταμάτησε να λειτουργεί πολλές φορές στη σειρά και δεν ξεκίνησε ξανά.", "Έξοδος"},
    {"pt-BR", "O Orvantance Pellit parou de funcionar várias vezes seguidas e não foi iniciado de novo.", "Sair"},
    {"pt-PT", "O Orvantance Pellit deixou de funcionar várias vezes seguidas e não voltou a ser iniciado.", "Sair"},
    {"hi", "ऑर्वांटेंस पेलिट लगातार कई बार बंद हो गया और उसे फिर से शुरू नहीं किया गया।", "बंद करें"},
    {"ur", "اوروانٹینس پیلٹ لگاتار کئی بار کام کرنا بند کر گیا اور اسے دوبارہ شروع نہیں کیا گیا۔", "بند کریں"},
    {"bn", "অরভান্টেন্স পেলিট পরপর কয়েকবার কাজ করা বন্ধ করে দিয়েছে এবং আবার চালু করা হয়নি।", "বন্ধ করুন"},
    {"id", "Orvantance Pellit berhenti bekerja beberapa kali berturut-turut dan tidak dijalankan lagi.", "Keluar"},
    {"vi", "Orvantance Pellit đã ngừng hoạt động nhiều lần liên tiếp và không được khởi động lại.", "Thoát"},
    {"th", "ออร์แวนแทนซ์ เพลลิต หยุดทำงานหลายครั้งติดต่อกันและไม่ได้เริ่มทำงานใหม่", "ออก"},
    {"ja", "オルヴァンタンス・ペリットが続けて何度も停止したため、再起動しませんでした。", "終了"},
    {"ko", "오르반턴스 펠리트가 연달아 여러 번 멈춰서 다시 시작하지 않았어요.", "종료"},
    {"zh-Hans", "奥凡坦斯·佩利特连续多次停止运行，未再重新启动。", "退出"},
    {"zh-Hant", "奧凡坦斯·佩利特連續多次停止運作，未再重新啟動。", "結束"},
    {"ar", "توقّف أورفانتانس بيليت عن العمل عدة مرات متتالية ولم تتم إعادة تشغيله.", "إنهاء"},
    {"sw", "Orvantance Pellit ilisimama kufanya kazi mara kadhaa mfululizo na haikuanzishwa tena.", "Ondoka"},
    {"ha", "Orvantance Pellit ya daina aiki sau da yawa a jere kuma ba a sake kunna shi ba.", "Fita"},
}};

// Exact, case-sensitive comparison; callers pass either a literal spelled as in kTexts or a
// lower-case base without a hyphen, which matches the plain language entries.
const Entry* entry_for(std::string_view locale) {
  for (const auto& entry : kTexts)
    if (entry.locale == locale) return &entry;
  return nullptr;
}

// "pt_BR.UTF-8@euro" -> "pt-br": the language and its region or script, lower case.
std::string tag_of(std::string_view name) {
  // Cuts at the first '.' or '@', so the codeset and modifier go; a name with neither is kept
  // whole.
  name = name.substr(0, name.find_first_of(".@"));
  std::string tag(name);
  std::replace(tag.begin(), tag.end(), '_', '-');
  std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return static_cast<char>(g_ascii_tolower(c)); });
  return tag;
}

// As the web client reads a language tag: Chinese and Portuguese by script or region,
// every other language by its tag or by its language alone.
const Entry* match(std::string_view name) {
  const std::string tag = tag_of(name);
  // The language alone: "zh-tw" gives "zh", and a tag without '-' is its own base.
  const std::string base = tag.substr(0, tag.find('-'));
  const auto has_any = [&](std::initializer_list<std::string_view> marks) {
    return std::any_of(marks.begin(), marks.end(), [&](std::string_view mark) { return tag.find(mark) != std::string::npos; });
  };
  // "zh_TW.UTF-8" becomes "zh-tw", which holds "-tw", so zh-Hant; "zh_CN" and bare "zh" fall to
  // zh-Hans.
  if (base == "zh") return entry_for(has_any({"hant", "-tw", "-hk", "-mo"}) ? "zh-Hant" : "zh-Hans");
  // Bare "pt" and "pt_BR" give pt-BR; "pt_PT" becomes "pt-pt", which holds "-pt", so pt-PT.
  if (base == "pt") return entry_for(has_any({"-pt", "-ao", "-mz", "-cv", "-gw", "-st", "-tl"}) ? "pt-PT" : "pt-BR");
  // An empty name, or one starting with '-', has no base and matches nothing, so the caller moves
  // on to its next name.
  if (base.empty()) return nullptr;
  for (const auto& entry : kTexts) {
    if (g_ascii_strcasecmp(std::string(entry.locale).c_str(), tag.c_str()) == 0) return &entry;
  }
  // "fr_CA" becomes "fr-ca", which matches no entry as a whole, so its base "fr" picks French; "C"
  // and "POSIX" find nothing and return null.
  return entry_for(base);
}

}  // namespace

fw::PageLostTexts page_lost_texts(const std::vector<std::string>& language_names) {
  const Entry* chosen = nullptr;
  for (const auto& name : language_names) {
    // The assignment inside the condition keeps the first match and stops, so earlier names win
    // over later ones.
    if ((chosen = match(name))) break;
  }
  // No name matched, or the list was empty: English, the first entry.
  if (!chosen) chosen = &kTexts.front();
  const bool rtl = chosen->locale == "ar" || chosen->locale == "ur";
  return {std::string(chosen->message), std::string(chosen->quit), rtl};
}

std::vector<std::string> desktop_language_names() {
  std::vector<std::string> names;
  // GLib's array ends with a null pointer; each name is copied into a std::string.
  for (const char* const* name = g_get_language_names(); name && *name; ++name) names.emplace_back(*name);
  return names;
}

}  // namespace op
