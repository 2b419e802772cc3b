// Sharing a bet: both documents in the URL's fragment (after #), which browsers
// never send to a server. Compressed with deflate-raw where the browser has
// CompressionStream: "#bet=z." + base64url; otherwise "#bet=j." + base64url of
// the JSON text.

const base64url = (bytes) => {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
};

const fromBase64url = (text) => {
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  return Uint8Array.from(binary, (character) => character.charCodeAt(0));
};

async function throughStream(bytes, stream) {
  const output = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(output).arrayBuffer());
}

// shareFragment: the fragment ("#bet=...") that carries the two documents.
async function shareFragment(receipt, transcript) {
  const json = new TextEncoder().encode(JSON.stringify({ receipt, transcript }));
  if (typeof CompressionStream === 'function') {
    return `#bet=z.${base64url(await throughStream(json, new CompressionStream('deflate-raw')))}`;
  }
  return `#bet=j.${base64url(json)}`;
}

// documentsFromFragment: the two documents of a shared link's fragment, null
// when the fragment holds none, or { problem } when it cannot be read.
async function documentsFromFragment(fragment) {
  const match = /^#bet=([zj])\.([A-Za-z0-9_-]*)$/.exec(fragment);
  if (!match) return null;
  const unreadable = {
    problem: {
      message: 'The link\'s documents could not be read.',
      hint: 'The link was probably cut short when it was copied; ask for it again.',
    },
  };
  try {
    let bytes = fromBase64url(match[2]);
    if (match[1] === 'z') {
      if (typeof DecompressionStream !== 'function') {
        return {
          problem: {
            message: 'This browser cannot open compressed links.',
            hint: 'Open the link in a current browser, or paste the two documents instead.',
          },
        };
      }
      bytes = await throughStream(bytes, new DecompressionStream('deflate-raw'));
    }
    const documents = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes));
    if (typeof documents.receipt !== 'string' || typeof documents.transcript !== 'string') return unreadable;
    return { receipt: documents.receipt, transcript: documents.transcript };
  } catch (error) {
    return unreadable;
  }
}

// downloadReport: saves the verdict and the whole explanation as a JSON file.
function downloadReport(report) {
  const blob = new Blob([`${JSON.stringify(report, null, 2)}\n`], { type: 'application/json' });
  const link = element('a', null);
  link.href = URL.createObjectURL(blob);
  const name = typeof report.explanation.bet_id === 'string' ? report.explanation.bet_id.replace(/[^A-Za-z0-9._-]+/g, '_') : 'bet';
  link.download = `zt-verify-report-${name}.json`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
}
