// The documents of Notes: reading and writing them, recording each opened document in the
// recent-document lists of the device (the registry MRU list and the shell's recent-documents
// folder), and the sample documents of a fresh device.
#include <vector>

#include "notes_internal.h"

// ---- Paths and names ------------------------------------------------------------------------------

BOOL NotesPathOfName(LPCWSTR pszName, LPWSTR pszPath) {
  // A null or empty name fails before anything is written into pszPath.
  if (!pszName || !pszName[0]) return FALSE;
  // The sum must stay below MAX_PATH to leave room for the terminator: with the 14-character
  // folder and the 4-character extension, names of up to 241 characters fit.
  if (wcslen(NOTES_FOLDER) + wcslen(pszName) + wcslen(NOTES_EXTENSION) >= MAX_PATH) return FALSE;
  wcscpy(pszPath, NOTES_FOLDER);
  wcscat(pszPath, pszName);
  wcscat(pszPath, NOTES_EXTENSION);
  return TRUE;
}

// Takes the text after the last backslash or slash, then cuts it at the last dot unless that dot
// is its first character: "\My Documents\Trip journal.txt" gives "Trip journal", while ".txt"
// alone stays ".txt".
std::basic_string<WCHAR> NotesNameOfPath(LPCWSTR pszPath) {
  std::basic_string<WCHAR> path = pszPath ? pszPath : TEXT("");
  size_t nSlash = path.find_last_of(TEXT("\\/"));
  std::basic_string<WCHAR> name = nSlash == std::basic_string<WCHAR>::npos ? path : path.substr(nSlash + 1);
  size_t nDot = name.rfind(TEXT('.'));
  if (nDot != std::basic_string<WCHAR>::npos && nDot > 0) name.erase(nDot);
  return name;
}

// ---- Reading and writing -------------------------------------------------------------------------

static BOOL NotesReadBytes(LPCWSTR pszPath, std::vector<BYTE>* pBytes) {
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  // Only the low 32 bits of the size are asked for; INVALID_FILE_SIZE counts as a failed read.
  DWORD cbFile = GetFileSize(hFile, NULL);
  BOOL fOk = cbFile != INVALID_FILE_SIZE;
  if (fOk) {
    pBytes->resize(cbFile);
    DWORD cbRead = 0;
    // An empty file succeeds without calling ReadFile; a read that returns fewer bytes than the
    // size counts as failure.
    fOk = cbFile == 0 || (ReadFile(hFile, pBytes->data(), cbFile, &cbRead, NULL) && cbRead == cbFile);
  }
  // The handle is closed on every path once the file has been opened.
  CloseHandle(hFile);
  return fOk;
}

// Line ends become CR LF, as the Edit control keeps them.
static std::basic_string<WCHAR> NotesCrLf(const std::basic_string<WCHAR>& text) {
  std::basic_string<WCHAR> out;
  out.reserve(text.size() + text.size() / 16);
  // A lone CR, a lone LF and a CR LF pair each become one CR LF: "a\rb\nc\r\n" gives
  // "a\r\nb\r\nc\r\n".
  for (size_t i = 0; i < text.size(); ++i) {
    WCHAR c = text[i];
    if (c == TEXT('\r')) {
      out += TEXT("\r\n");
      // The LF that follows a CR is skipped, so that CR LF stays one line end and does not become
      // two.
      if (i + 1 < text.size() && text[i + 1] == TEXT('\n')) ++i;
    } else if (c == TEXT('\n')) {
      out += TEXT("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}

BOOL NotesReadDocument(LPCWSTR pszPath, std::basic_string<WCHAR>* pText) {
  std::vector<BYTE> bytes;
  if (!NotesReadBytes(pszPath, &bytes)) return FALSE;
  std::basic_string<WCHAR> text;
  // A UTF-16LE file is read two bytes at a time, low byte first, from just past the mark; an odd
  // trailing byte is dropped.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += (WCHAR)(bytes[i] | (bytes[i + 1] << 8));
  } else if (!bytes.empty()) {
    // A UTF-8 byte-order mark is skipped; a file without one is read as UTF-8 too.
    size_t nSkip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    LPCSTR psz = (LPCSTR)bytes.data() + nSkip;
    int cb = (int)(bytes.size() - nSkip);
    // The first call measures and the second converts; when the measure is zero the text stays
    // empty and the read still returns TRUE.
    int cch = MultiByteToWideChar(CP_UTF8, 0, psz, cb, NULL, 0);
    if (cch > 0) {
      text.resize((size_t)cch);
      MultiByteToWideChar(CP_UTF8, 0, psz, cb, &text[0], cch);
    }
  }
  *pText = NotesCrLf(text);
  return TRUE;
}

BOOL NotesWriteDocument(LPCWSTR pszPath, const std::basic_string<WCHAR>& text) {
  std::string bytes;
  // Empty text skips the conversion and leaves an empty file.
  if (!text.empty()) {
    int cb = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), NULL, 0, NULL, NULL);
    // A failed conversion returns before the file is opened, so the file on disk is left as it
    // was.
    if (cb <= 0) return FALSE;
    bytes.resize((size_t)cb);
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &bytes[0], cb, NULL, NULL);
  }
  // CREATE_ALWAYS empties any existing file; the text is written without a byte-order mark.
  HANDLE hFile = CreateFileW(pszPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  DWORD cbWritten = 0;
  BOOL fOk = bytes.empty() ||
             (WriteFile(hFile, bytes.data(), (DWORD)bytes.size(), &cbWritten, NULL) && cbWritten == bytes.size());
  CloseHandle(hFile);
  return fOk;
}

// ---- Recent documents ----------------------------------------------------------------------------

// The MRU list: the value named by a letter holds a full path; "MRUList" holds the letters in use,
// the most recent first. A path already listed moves to the front; a new one takes a free letter,
// or the least recent one's when all NOTES_MRU_MAX letters are taken.
static BOOL NotesRecordMru(LPCWSTR pszPath) {
  HKEY hKey = NULL;
  DWORD dwDisposition = 0;
  if (RegCreateKeyExW(NOTES_MRU_ROOT, NOTES_MRU_KEY, 0, NULL, 0, 0, NULL, &hKey, &dwDisposition) !=
      ERROR_SUCCESS)
    return FALSE;
  // The buffer holds NOTES_MRU_MAX letters and a terminator; the size given to the query leaves
  // out the last WCHAR, so the read cannot overwrite that terminator.
  WCHAR szList[NOTES_MRU_MAX + 1] = {0};
  DWORD cbList = sizeof(szList) - sizeof(WCHAR);
  DWORD dwType = 0;
  if (RegQueryValueExW(hKey, NOTES_MRU_LIST, NULL, &dwType, (LPBYTE)szList, &cbList) != ERROR_SUCCESS ||
      dwType != REG_SZ)
    szList[0] = 0;
  // The terminator is forced in case the stored value filled the buffer without one.
  szList[NOTES_MRU_MAX] = 0;

  WCHAR chLetter = 0;
  // Looks through the listed letters for a value equal to pszPath, ignoring case.
  for (int i = 0; szList[i] && !chLetter; ++i) {
    WCHAR szName[2] = {szList[i], 0};
    WCHAR szValue[MAX_PATH] = {0};
    DWORD cbValue = sizeof(szValue) - sizeof(WCHAR);
    if (RegQueryValueExW(hKey, szName, NULL, &dwType, (LPBYTE)szValue, &cbValue) == ERROR_SUCCESS &&
        dwType == REG_SZ && _wcsicmp(szValue, pszPath) == 0)
      chLetter = szList[i];
  }
  // A new path takes the lowest letter from 'a' that the list does not hold, only while the list
  // is not full; so an empty list always gets 'a' here.
  if (!chLetter && wcslen(szList) < NOTES_MRU_MAX) {
    for (WCHAR c = TEXT('a'); c < TEXT('a') + NOTES_MRU_MAX && !chLetter; ++c)
      if (!wcschr(szList, c)) chLetter = c;
  }
  // With all letters taken, the last (least recent) letter is reused and its old path overwritten;
  // the list cannot be empty at this point, so the index is never -1.
  if (!chLetter) chLetter = szList[wcslen(szList) - 1];

  // The letter goes to the front of the list.
  WCHAR szNewList[NOTES_MRU_MAX + 1] = {chLetter, 0};
  size_t n = 1;
  // The chosen letter comes first, then the others in their old order: a path stored under 'b'
  // turns "cab" into "bca", and a new path turns "cab" into "dcab".
  for (int i = 0; szList[i] && n < NOTES_MRU_MAX; ++i)
    if (szList[i] != chLetter) szNewList[n++] = szList[i];
  szNewList[n] = 0;

  WCHAR szName[2] = {chLetter, 0};
  // The size includes the terminating zero.
  BOOL fOk = RegSetValueExW(hKey, szName, 0, REG_SZ, (const BYTE*)pszPath,
                            (DWORD)((wcslen(pszPath) + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
  // Both values are written even when the first write failed; the result is FALSE if either
  // failed.
  fOk = RegSetValueExW(hKey, NOTES_MRU_LIST, 0, REG_SZ, (const BYTE*)szNewList,
                       (DWORD)((n + 1) * sizeof(WCHAR))) == ERROR_SUCCESS && fOk;
  RegCloseKey(hKey);
  return fOk;
}

// The shortcut "<name>.lnk" in the recent-documents folder, pointing at the quoted path; an older
// shortcut of the same name is replaced, so that its time tells when the document was last opened.
static BOOL NotesRecordShortcut(LPCWSTR pszPath) {
  // Creating the folders is attempted every time; a failure, such as a folder that already exists,
  // is ignored.
  CreateDirectoryW(TEXT("\\Windows"), NULL);
  CreateDirectoryW(TEXT("\\Windows\\Recent"), NULL);
  std::basic_string<WCHAR> shortcut = NOTES_RECENT_FOLDER + NotesNameOfPath(pszPath) + TEXT(".lnk");
  std::basic_string<WCHAR> target = TEXT("\"") + std::basic_string<WCHAR>(pszPath) + TEXT("\"");
  // Checks the lengths before copying into the fixed buffers; the quoted target may have at most
  // 256 characters.
  if (shortcut.size() >= MAX_PATH || target.size() > 256) return FALSE;
  WCHAR szShortcut[MAX_PATH], szTarget[MAX_PATH];
  wcscpy(szShortcut, shortcut.c_str());
  wcscpy(szTarget, target.c_str());
  // Deletes any earlier shortcut first; a failed delete when none exists is ignored.
  DeleteFileW(szShortcut);
  return SHCreateShortcut(szShortcut, szTarget) != 0;
}

BOOL NotesRecordRecent(LPCWSTR pszPath) {
  // Both lists are written on their own, so the shortcut is still attempted when the registry
  // write failed.
  BOOL fMru = NotesRecordMru(pszPath);
  BOOL fShortcut = NotesRecordShortcut(pszPath);
  return fMru && fShortcut;
}

// ---- Sample documents ----------------------------------------------------------------------------

// The long document: a journal of thirty days, one paragraph per day with a blank line between
// paragraphs, so that the view scrolls through several pages.
static std::basic_string<WCHAR> NotesJournalText(void) {
  // Thirty entries, one per day, each made of single-byte characters.
  static const char* const s_apszDays[] = {
      "Left home early; the train to the coast was half empty and the sea came into view at ten.",
      "Walked the harbour wall at low tide and counted the fishing boats: eleven blue, four red.",
      "Rain all morning. Read in the cafe by the station and wrote postcards to everyone at work.",
      "Took the bus up to the lighthouse. The keeper showed us the lamp and the old log books.",
      "Market day in the square: cheese, honey, a basket for the picnic and far too many figs.",
      "Hired bicycles and rode the cliff path to the next village; a flat tyre on the way back.",
      "Lazy day on the beach. The water was cold but clear enough to see the bottom at two metres.",
      "Ferry to the island. Seals on the rocks near the landing stage, a lunch of grilled sardines.",
      "Explored the island's north shore: a ruined chapel, a spring, and a herd of shaggy goats.",
      "Back on the mainland. Packed up the rented room and caught the evening train inland.",
      "Arrived in the old town after dark. The hotel is above a bakery: fresh bread at six.",
      "Museum of clocks in the morning, cathedral tower in the afternoon: two hundred steps.",
      "Day trip to the vineyards on the hills; the guide spoke only in riddles and proverbs.",
      "Found the bookshop that Anna told us about. Bought a map of the river from 1870.",
      "Boat trip down the river as far as the lock; a heron followed us most of the way.",
      "Concert in the cloister in the evening. The choir sang until the swifts went quiet.",
      "Quiet day. Laundry, letters, and a long lunch under the plane trees in the square.",
      "Train to the mountains. Snow still on the peaks; the valley full of apple blossom.",
      "First walk above the village: up to the chapel on the ridge and down by the waterfall.",
      "Long hike to the hut at the pass. Six hours up, two down, and a thunderstorm at four.",
      "Rest day. Sat on the balcony with the map and planned the route over the glacier.",
      "Crossed the glacier with a guide, roped together; blue ice and a silence like church.",
      "Cable car down to the lake. Swam from the jetty, then dinner of lake trout and potatoes.",
      "Steamer round the lake, stopping at every village pier; bought honey for the neighbours.",
      "Rain again; the mountains hid all day. Museum of local crafts and a very old loom.",
      "Sunny and warm. Rented a rowing boat and reached the island with the ruined castle.",
      "Last walk in the valley. Said goodbye to the farmer who sold us milk every morning.",
      "Long journey home: three trains and a bus, and the suitcase strap broke at the border.",
      "Home. Unpacked, sorted the photographs and hung the old river map in the hall.",
      "Wrote the last page of this journal. Next year: the northern islands, and more socks.",
  };
  std::basic_string<WCHAR> text;
  int nDay = 1;
  for (const char* psz : s_apszDays) {
    // A blank line separates paragraphs, so each paragraph after the first begins with two CR LF.
    if (!text.empty()) text += TEXT("\r\n\r\n");
    WCHAR szDay[16];
    // Each paragraph starts "Day 1. ", "Day 2. " and so on; sixteen characters hold any of these
    // prefixes.
    wsprintfW(szDay, TEXT("Day %d. "), nDay++);
    text += szDay;
    // Each byte becomes one WCHAR unchanged, which keeps the text as written only for ASCII
    // characters.
    for (const char* p = psz; *p; ++p) text += (WCHAR)(unsigned char)*p;
  }
  // The document ends with a line end after the last paragraph.
  return text + TEXT("\r\n");
}

typedef struct NotesSample {
  LPCWSTR pszName;  // document name
  LPCWSTR pszText;  // its text (NULL: the journal)
} NotesSample;

static const NotesSample s_aNotesSamples[] = {
    {NOTES_DOC_LONG, NULL},
    {NOTES_DOC_TRIP, TEXT("Tickets: booked.\r\nRoom by the harbour: booked.\r\nInsurance: ask Tom.\r\n")},
    {NOTES_DOC_PACKING, TEXT("Walking boots\r\nRain jacket\r\nSwimming things\r\nMap and compass\r\n"
                             "Charger\r\nBooks for the train\r\n")},
    {NOTES_DOC_RECIPES, TEXT("Fish soup: onions, fennel, tomatoes, saffron, the catch of the day.\r\n\r\n"
                             "Fig tart: pastry, figs, honey, a little thyme.\r\n")},
};

BOOL NotesSeed(void) {
  // A failure, such as the folder already existing, is ignored; a missing folder shows up as a
  // failed write below.
  CreateDirectoryW(TEXT("\\My Documents"), NULL);
  for (const NotesSample& sample : s_aNotesSamples) {
    WCHAR szPath[MAX_PATH];
    // Stops at the first sample that fails; samples written before it stay on disk, and existing
    // files of the same names are replaced.
    if (!NotesPathOfName(sample.pszName, szPath)) return FALSE;
    std::basic_string<WCHAR> text = sample.pszText ? std::basic_string<WCHAR>(sample.pszText) : NotesJournalText();
    if (!NotesWriteDocument(szPath, text)) return FALSE;
  }
  return TRUE;
}
