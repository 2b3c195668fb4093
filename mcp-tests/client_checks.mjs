// The end-to-end checks every MCP client implementation runs against nivra-mcp on the
// default desktop: every tool (each result compared with the helper's own answer), an image
// result, a click on an element of a state, a failing call, a 44 s batch kept alive with
// progress, a refused 50 s batch and a cancelled call.
//
// A client is given as an adapter: connect() opens a connection whose listTools() answers
// the listed tools, callTool(name, args, { onprogress, signal }) a CallToolResult, and
// close() ends it; `progress` says whether the client can ask for progress.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { TOOL_NAMES, askHelper, assertTranslation, summary, textItems, waits } from './support.mjs';

// Every tool once, in an order whose effects the helper repeats when it gets the same calls.
const EVERY_TOOL = [
  ['computer_list_apps', 'list_apps', {}],
  ['computer_resolve', 'resolve', { app: 'Settings' }],
  ['computer_permissions', 'permissions', {}],
  ['computer_get_state', 'tool', { app: 'Settings', screenshot: false }],
  ['computer_click', 'tool', { app: 'Settings', element: 12, screenshot: false }],
  ['computer_set_value', 'tool', { app: 'Settings', element: 6, value: 'Sam', screenshot: false }],
  ['computer_type', 'tool', { app: 'Settings', element: 6, text: 'Kim', clear: true, screenshot: false }],
  ['computer_action', 'tool', { app: 'Settings', element: 25, action: 'AXPress', screenshot: false }],
  ['computer_drag', 'tool', { app: 'Settings', from: { element: 15 }, to: { element: 16 }, screenshot: false }],
  ['computer_scroll', 'tool', { app: 'Browser', direction: 'down', amount: 3, screenshot: false }],
  ['computer_key', 'tool', { app: 'TextEdit', keys: 'cmd+a', screenshot: false }],
  ['computer_steps', 'tool', { app: 'Settings', steps: waits(0), screenshot: false }],
  ['computer_open_app', 'tool', { bundle_id: 'com.apple.TextEdit', screenshot: false }],
];

async function withConnection(adapter, body) {
  const connection = await adapter.connect();
  try {
    return await body(connection);
  } finally {
    await connection.close();
  }
}

export function clientChecks(adapter) {
  // Each check has a connection (and a desktop) of its own, so the long ones run beside the rest.
  describe(`${adapter.name} against nivra-mcp`, { concurrency: true }, () => {
    test('lists every tool with its four annotations', () => withConnection(adapter, async (mcp) => {
      const tools = await mcp.listTools();
      assert.deepEqual(tools.map((tool) => tool.name).sort(), TOOL_NAMES);
      for (const tool of tools) {
        for (const hint of ['readOnlyHint', 'destructiveHint', 'idempotentHint', 'openWorldHint']) {
          assert.equal(typeof tool.annotations?.[hint], 'boolean', `${tool.name} ${hint}`);
        }
      }
    }));

    test('calls every tool and gets what the helper answers', () => withConnection(adapter, async (mcp) => {
      const answers = await askHelper(EVERY_TOOL.map(([name, op, args], i) => (
        { id: i + 1, op, ...(op === 'tool' ? { tool: name } : {}), session: 'direct', args })));
      for (const [i, [name, , args]] of EVERY_TOOL.entries()) {
        const result = await mcp.callTool(name, args);
        assertTranslation(result, answers[i]);
      }
    }));

    test('a state comes with its screenshot as an image', () => withConnection(adapter, async (mcp) => {
      const result = await mcp.callTool('computer_get_state', { app: 'Settings' });
      assert.deepEqual(result.content.map((item) => item.type), ['text', 'text', 'image']);
      const image = result.content[2];
      assert.equal(image.mimeType, 'image/jpeg');
      assert.deepEqual([...Buffer.from(image.data, 'base64').subarray(0, 3)], [0xff, 0xd8, 0xff]);
    }));

    test('clicks an element of a state', () => withConnection(adapter, async (mcp) => {
      const look = await mcp.callTool('computer_get_state', { app: 'Settings', screenshot: false });
      const { state_id: stateId } = summary(look);
      const line = textItems(look)[1].split('\n').find((text) => /radiobutton "Dark"/.test(text));
      const element = Number(/\[(\d+)\]/.exec(line)[1]);
      const clicked = await mcp.callTool('computer_click',
        { app: 'Settings', element, state_id: stateId, screenshot: false });
      assert.notEqual(clicked.isError, true, textItems(clicked)[0]);
      assert.match(textItems(clicked)[1], /radiobutton "Dark" checked/);
    }));

    test('a failing call is a tool error the model can read', () => withConnection(adapter, async (mcp) => {
      const result = await mcp.callTool('computer_get_state', { app: 'Nope' });
      assert.equal(result.isError, true);
      assert.match(textItems(result)[0], /`Nope` is not running/);
    }));

    // The package test runs these checks again on the installed programs; the 44 s wait it may
    // leave to the suite, which runs it on the same code.
    const longCall = process.env.NIVRA_MCP_SKIP_LONG_CALLS ? { skip: 'checked by the suite' } : {};
    test('a 44 s batch finishes, kept alive by progress', longCall, () => withConnection(adapter, async (mcp) => {
      const reports = [];
      const started = Date.now();
      const result = await mcp.callTool('computer_steps',
        { app: 'Settings', steps: waits(10000, 10000, 10000, 10000, 4000), screenshot: false },
        { onprogress: (progress) => reports.push({ at: Date.now(), progress: progress.progress }) });
      assert.notEqual(result.isError, true, textItems(result)[0]);
      assert.equal(summary(result).steps.length, 5);
      assert.ok(Date.now() - started >= 44000);
      if (!adapter.progress) return;
      assert.ok(reports.length >= 8, `${reports.length} progress notifications in 44 s`);
      let last = { at: started, progress: 0 };
      for (const report of reports) {
        assert.ok(report.at - last.at < 5000, 'more than 5 s without progress');
        assert.ok(report.progress > last.progress, 'progress that does not increase');
        last = report;
      }
    }));

    test('a 50 s batch is refused before it runs', () => withConnection(adapter, async (mcp) => {
      const started = Date.now();
      const result = await mcp.callTool('computer_steps',
        { app: 'Settings', steps: [{ tool: 'computer_set_value', args: { element: 6, value: 'Zed' } },
          ...waits(10000, 10000, 10000, 10000, 10000)] });
      assert.equal(result.isError, true);
      assert.match(textItems(result)[0], /nothing was done.*50 s.*45 s.*Split the batch/s);
      assert.ok(Date.now() - started < 5000, 'the refusal waited');
      const look = await mcp.callTool('computer_get_state', { app: 'Settings', screenshot: false });
      assert.doesNotMatch(textItems(look)[1], /value="Zed"/, 'a step of the refused batch ran');
    }));

    test('a cancelled call ends for the client and the connection goes on', () => withConnection(adapter, async (mcp) => {
      const cancel = new AbortController();
      const call = mcp.callTool('computer_steps', { app: 'Settings', steps: waits(3000) },
        { signal: cancel.signal });
      setTimeout(() => cancel.abort(), 300);
      await assert.rejects(call);
      const next = await mcp.callTool('computer_list_apps', {});
      assert.notEqual(next.isError, true);
      assert.ok(summary(next).apps.length > 0);
    }));
  });
}
