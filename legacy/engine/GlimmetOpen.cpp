/*
 * Opens a document for the older inspector, and refuses any file it cannot read. OpenDocumentFile
 * reads the file and header. The checks then run in order: whole file and signature, product and
 * file type, major version, encryption. The first one that fails picks the message, the file is
 * closed, and null is returned. A file that passes is adopted under its path.
 */
#include "legacy/engine/GlimmetOpen.h"

#include "engine/DocFile.h"
#include "engine/Document.h"
#include "engine/EngineContext.h"
#include "engine/Messages.h"

namespace legacy {

namespace {

// Every refusal is shown as an error message box with the caption given.
void Box(const char* text, const char* caption) { engine::ShowMessage(text, caption, engine::MsgIcon::Error); }

}  // namespace

engine::DocFile* OpenDocument(const std::string& path, engine::FileHeader* header, int* readOnly, int* verdict) {
    *verdict = engine::kVerdictOpened;
    bool whole = false;
    engine::DocFile* f = engine::OpenDocumentFile(path, header, readOnly, &whole);
    if (!f) return nullptr;
    const engine::FileHeader& h = engine::Ctx().doc.header;
    using engine::Msg;
    // Msg::Count stands for "no refusal". For example, an encrypted file whose major version is 0
    // is refused as the wrong version, because that test comes first.
    Msg refusal = Msg::Count;
    if (!whole || h.Signature() != engine::kSignature)
        refusal = Msg::NotDocument;
    else if (h.ProductType() != 1 || (!h.IsDocument() && !h.IsGraphics()))
        refusal = Msg::NotDocumentType;
    else if (h.MajorVersion() == 0)
        refusal = Msg::NotVersion6;
    else if (h.EncryptionKey() != 0)
        refusal = Msg::DocumentEncrypted;
    if (refusal != Msg::Count) {
        Box(engine::Text(refusal), "Error");
        engine::CloseDocFile(f);
        return nullptr;
    }
    engine::AdoptDocument(f, path);
    return f;
}

// Scrambling is not done in this dialect; only a message is shown.
void ScrambleDocument(engine::DocFile*, bool, bool) { Box(engine::Text(engine::Msg::ScrambleNotDone), "Oops"); }

}  // namespace legacy
