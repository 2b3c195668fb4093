// What the client tests share: the programs under test, the embedded default desktop with a
// private home, the helper run directly for the answers to compare with, and readers of a
// tool result.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { after } from 'node:test';

const binDir = resolve(process.env.NIVRA_BIN_DIR ?? '../build/bin');
export const mcpProgram = join(binDir, 'nivra-mcp');
export const helperProgram = join(binDir, 'nivra-screen-helper');

const scratch = mkdtempSync(join(tmpdir(), 'nivra-mcp-client-'));
// The embedded default desktop, a private configuration home and temporary folder.
export const environment = { ...process.env, KOV_HOME: join(scratch, 'home'), TMPDIR: scratch };
delete environment.KOV_SIM_SOCKET;

after(() => rmSync(scratch, { recursive: true, force: true }));

export const TOOL_NAMES = [
  'computer_action', 'computer_click', 'computer_drag', 'computer_get_state', 'computer_key',
  'computer_list_apps', 'computer_open_app', 'computer_permissions', 'computer_resolve',
  'computer_scroll', 'computer_set_value', 'computer_steps', 'computer_type',
];

// The helper itself, run directly with the same requests: its answer lines.
export async function askHelper(requests) {
  const child = spawn(helperProgram, ['__computer'], { env: environment, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const answers = [];
  const done = new Promise((resolveDone) => {
    lines.on('line', (line) => {
      answers.push(JSON.parse(line));
      if (answers.length === requests.length) resolveDone();
    });
  });
  for (const request of requests) child.stdin.write(JSON.stringify(request) + '\n');
  await done;
  child.stdin.end();
  return answers;
}

export function textItems(result) {
  return result.content.filter((item) => item.type === 'text').map((item) => item.text);
}

// The members of a result other than the tree and the pictures.
export function summary(result) {
  return JSON.parse(textItems(result)[0]);
}

function withoutStateId(object) {
  const { state_id: _ignored, ...rest } = object;
  return rest;
}

// The MCP result must be the translation of the helper's answer to the same request; with
// `sameHistory` the helper answered after the same requests, so its state numbers match.
export function assertTranslation(result, answer, { sameHistory = true } = {}) {
  if (!answer.ok) {
    assert.equal(result.isError, true, 'a helper error is a tool error');
    assert.deepEqual(textItems(result), [answer.error]);
    assert.equal(result.content.length, 1);
    return;
  }
  assert.notEqual(result.isError, true, 'a helper result is not an error');
  const { tree, images, ...rest } = answer.result;
  const got = summary(result);
  assert.deepEqual(withoutStateId(got), withoutStateId(rest));
  if ('state_id' in rest) {
    const number = sameHistory ? rest.state_id : 's\\d+';
    assert.match(got.state_id, new RegExp(`^${number}\\.[0-9a-f]{8}$`));
  }
  if (tree) assert.equal(textItems(result)[1], tree);
  const pictures = result.content.filter((item) => item.type === 'image');
  assert.equal(pictures.length, images ? images.length : 0);
}

// The steps of a batch that only waits, `ms` each.
export function waits(...ms) {
  return ms.map((pause) => ({ tool: 'computer_wait', args: { ms: pause } }));
}
