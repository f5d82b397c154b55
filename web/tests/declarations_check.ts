// The npm package's TypeScript declarations, as a program written against
// them would use them; CI type-checks this with the package installed.

import { type Listed, listFile } from 'cfgshow';

const bytes = new Uint8Array(10);
const result: Listed = await listFile(bytes, 'kestal.sys');
const parts: [Uint8Array, Uint8Array, number] = [result.listing, result.diagnostics, result.status];

// @ts-expect-error the name to list the file under is required
await listFile(bytes);
// @ts-expect-error the bytes are a buffer or a view of one, not text
await listFile('bytes', 'kestal.sys');
await listFile(new DataView(bytes.buffer), 'kestal.sys');
await listFile(bytes.buffer, 'kestal.sys');

export { parts };
