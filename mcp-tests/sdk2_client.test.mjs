// nivra-mcp against the official MCP TypeScript SDK's client of the 2.x line
// (@modelcontextprotocol/client), over stdio: a client that speaks only the stateless
// revision (pinned to 2026-07-28) runs every client's checks, and a client that negotiates
// finds that revision; the same SDK's legacy mode still gets the handshake.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { Client } from '@modelcontextprotocol/client';
import { StdioClientTransport } from '@modelcontextprotocol/client/stdio';

import { clientChecks } from './client_checks.mjs';
import { TOOL_NAMES, environment, mcpProgram } from './support.mjs';

async function connect(mode) {
  const transport = new StdioClientTransport({ command: mcpProgram, env: environment, stderr: 'inherit' });
  const client = new Client({ name: 'sdk2-test-client', version: '2.0.0' },
    { versionNegotiation: { mode } });
  await client.connect(transport);
  return client;
}

describe('revisions', () => {
  for (const [mode, revision] of [[{ pin: '2026-07-28' }, '2026-07-28'], ['auto', '2026-07-28'], ['legacy', '2025-11-25']]) {
    test(`${JSON.stringify(mode)} speaks ${revision}`, async () => {
      const client = await connect(mode);
      try {
        assert.equal(client.getNegotiatedProtocolVersion(), revision);
        assert.equal(client.getServerVersion()?.name, 'nivra-mcp');
        const { tools } = await client.listTools();
        assert.deepEqual(tools.map((tool) => tool.name).sort(), TOOL_NAMES);
      } finally {
        await client.close();
      }
    });
  }
});

clientChecks({
  name: '@modelcontextprotocol/client 2.x, 2026-07-28',
  progress: true,
  async connect() {
    const client = await connect({ pin: '2026-07-28' });
    return {
      listTools: async () => (await client.listTools()).tools,
      callTool: (name, args, { onprogress, signal } = {}) => client.callTool(
        { name, arguments: args }, { onprogress, signal, resetTimeoutOnProgress: true }),
      close: () => client.close(),
    };
  },
});
