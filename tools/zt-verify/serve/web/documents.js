// What the player put into the two boxes: files read as text, and the mistakes a
// player makes most (an empty box, a package or other binary file in a text box,
// the two documents swapped) found before the verifier is asked.

const DOCUMENT_NAMES = { receipt: 'bet receipt', transcript: 'settlement transcript' };

const startsWith = (bytes, prefix, offset = 0) => prefix.every((byte, i) => bytes[offset + i] === byte);
const ascii = (text) => Array.from(text, (character) => character.charCodeAt(0));

// fileKind: what a file that is not a text document is, in a player's words, and
// where it belongs; null when it looks like text.
function fileKind(bytes) {
  if (startsWith(bytes, [0x1f, 0x8b])) {
    return { what: 'a gzip archive (.tar.gz), which is how game packages come', package: true };
  }
  if (bytes.length > 262 && startsWith(bytes, ascii('ustar'), 257)) {
    return { what: 'a tar archive (.tar), which is how game packages come', package: true };
  }
  if (startsWith(bytes, [0x50, 0x4b, 0x03, 0x04])) return { what: 'a zip archive', package: false };
  if (startsWith(bytes, ascii('%PDF'))) return { what: 'a PDF document', package: false };
  if (startsWith(bytes, [0x89, 0x50, 0x4e, 0x47])) return { what: 'a PNG picture', package: false };
  if (startsWith(bytes, [0xff, 0xd8, 0xff])) return { what: 'a JPEG picture', package: false };
  if (bytes.includes(0)) return { what: 'a binary file', package: false };
  try {
    new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (error) {
    return { what: 'not text in UTF-8 (a binary file, or text saved in another encoding)', package: false };
  }
  return null;
}

// readDocumentFile: the text of a file meant for a box, or a problem saying what
// the file is and where it belongs.
async function readDocumentFile(file, role) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const kind = fileKind(bytes);
  if (!kind) return { text: new TextDecoder('utf-8').decode(bytes) };
  const where = kind.package
    ? 'Game packages go in "Add a game package" below; this box takes the '
    : 'This box takes the ';
  return {
    problem: {
      message: `The file ${visibleText(file.name)} is ${kind.what}, not a ${DOCUMENT_NAMES[role]}.`,
      hint: `${where}${DOCUMENT_NAMES[role]}, a JSON text file.`,
    },
    isPackage: kind.package,
  };
}

// documentKind: 'receipt', 'transcript' or null, by the members only one of the
// two documents has.
function documentKind(text) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return null;
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) return null;
  if ('commitment' in value && 'merkle_root' in value) return 'receipt';
  if ('server_seed_plain' in value && 'outcome' in value) return 'transcript';
  return null;
}

// formProblem: what keeps the two texts from being checked, or null.
function formProblem(receipt, transcript) {
  const receiptEmpty = receipt.trim() === '';
  const transcriptEmpty = transcript.trim() === '';
  if (receiptEmpty && transcriptEmpty) {
    return {
      message: 'Both boxes are empty.',
      hint: 'Paste the bet receipt into the first box and the settlement transcript into the second, or drop their files onto the boxes.',
    };
  }
  if (receiptEmpty || transcriptEmpty) {
    const role = receiptEmpty ? 'receipt' : 'transcript';
    return {
      message: `The ${DOCUMENT_NAMES[role]} box is empty.`,
      hint: `Paste the ${DOCUMENT_NAMES[role]} into it, or drop its file onto it; a bet is checked from both documents.`,
    };
  }
  const inReceiptBox = documentKind(receipt);
  const inTranscriptBox = documentKind(transcript);
  if (inReceiptBox === 'transcript' && inTranscriptBox === 'receipt') {
    return {
      message: 'The two documents are in each other\'s box.',
      hint: 'Press "Swap the two documents" to put each in its place.',
      swap: true,
    };
  }
  for (const [role, found] of [['receipt', inReceiptBox], ['transcript', inTranscriptBox]]) {
    if (found && found !== role) {
      return {
        message: `The ${DOCUMENT_NAMES[role]} box holds a ${DOCUMENT_NAMES[found]}.`,
        hint: `Put the ${DOCUMENT_NAMES[role]} of this bet into it; the ${DOCUMENT_NAMES[found]} belongs in the other box.`,
      };
    }
  }
  return null;
}
