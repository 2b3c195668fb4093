// nivra-mcp against an MCP client written apart from the official SDK: the AI SDK's
// (@ai-sdk/mcp), over stdio, as a host uses it: its tools called through their execute.
// It asks for no progress and waits for a call as long as it takes.
import { createMCPClient } from '@ai-sdk/mcp';
import { Experimental_StdioMCPTransport as StdioMCPTransport } from '@ai-sdk/mcp/mcp-stdio';

import { clientChecks } from './client_checks.mjs';
import { environment, mcpProgram } from './support.mjs';

clientChecks({
  name: '@ai-sdk/mcp',
  progress: false,
  async connect() {
    const client = await createMCPClient({
      name: 'ai-sdk-test-client',
      transport: new StdioMCPTransport({ command: mcpProgram, env: environment, stderr: 'inherit' }),
    });
    const tools = await client.tools();
    return {
      listTools: async () => (await client.listTools()).tools,
      callTool: (name, args, { signal } = {}) =>
        tools[name].execute(args, { toolCallId: `call-${name}`, messages: [], abortSignal: signal }),
      close: () => client.close(),
    };
  },
});
