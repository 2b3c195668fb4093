// The conformance suite's clients send no credentials; nivra-mcp refuses every request
// without its bearer token. Loaded before the suite (node --import), this adds
// "Authorization: Bearer $NIVRA_MCP_TOKEN" to every HTTP request the process makes, through
// the global dispatcher that both fetch and undici's own requests use. Nothing else of a
// request changes, so the suite's Origin and Host checks reach the server as written.
import { Agent, setGlobalDispatcher } from "undici";

const authorization = `Bearer ${process.env.NIVRA_MCP_TOKEN ?? ""}`;

function withToken(headers) {
  if (headers == null) return { authorization };
  if (Array.isArray(headers)) return [...headers, "authorization", authorization];
  if (typeof headers[Symbol.iterator] === "function") {
    return [...[...headers].flat(), "authorization", authorization];
  }
  return { ...headers, authorization };
}

setGlobalDispatcher(
  new Agent().compose((dispatch) => (options, handler) =>
    dispatch({ ...options, headers: withToken(options.headers) }, handler)),
);
