-- Drives velmo-lsp through Neovim's own language client: opens the pair
-- in VELMO_DIR with its map, waits for the diagnostics, edits both files and
-- changes the map on disk, and writes what Neovim holds after each step
-- (each buffer's text and diagnostics, and the map's text) to VELMO_OUT as
-- JSON. The test compares them with velmo-check's problems.

local dir, server, out = vim.env.VELMO_DIR, vim.env.VELMO_LSP, vim.env.VELMO_OUT
local results = { stages = {}, errors = {} }
local published = {}

local function fail(message)
  table.insert(results.errors, message)
end

local function read(path)
  local file = assert(io.open(path, 'rb'))
  local text = file:read('*a')
  file:close()
  return text
end

local function run()
  local exited
  local client = vim.lsp.start_client({
    name = 'velmo',
    cmd = { server },
    root_dir = dir,
    init_options = { dialect = 'auto' },
    handlers = {
      ['textDocument/publishDiagnostics'] = function(err, result, ctx, config)
        local name = vim.uri_to_fname(result.uri)
        published[name] = (published[name] or 0) + 1
        vim.lsp.diagnostic.on_publish_diagnostics(err, result, ctx, config)
      end,
    },
    on_exit = function(code)
      exited = code
    end,
  })
  if not client then
    return fail('the client did not start')
  end

  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/village.ai'))
  local ai = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(ai, client)
  vim.cmd('split ' .. vim.fn.fnameescape(dir .. '/village.script'))
  local level = vim.api.nvim_get_current_buf()
  vim.lsp.buf_attach_client(level, client)
  local buffers = { ai, level }

  local function counts()
    return (published[vim.api.nvim_buf_get_name(ai)] or 0),
      (published[vim.api.nvim_buf_get_name(level)] or 0)
  end

  -- Waits for a publish of both files after `change`, then records.
  local function step(name, change)
    local ai_before, level_before = counts()
    change()
    local both = vim.wait(15000, function()
      local a, l = counts()
      return a > ai_before and l > level_before
    end, 10)
    if not both then
      return fail(name .. ': no diagnostics for both files')
    end
    -- A second publish may follow the first (two opens, one after the other).
    vim.wait(300)
    local stage = { name = name, map = read(dir .. '/village.map'), files = {} }
    for _, buffer in ipairs(buffers) do
      local file = {
        path = vim.api.nvim_buf_get_name(buffer),
        text = table.concat(vim.api.nvim_buf_get_lines(buffer, 0, -1, false), '\n') .. '\n',
        diagnostics = {},
      }
      for _, d in ipairs(vim.diagnostic.get(buffer)) do
        table.insert(file.diagnostics, {
          line = d.lnum,
          character = d.col,
          end_line = d.end_lnum,
          end_character = d.end_col,
          severity = d.severity,
          message = d.message,
          source = d.source,
          code = d.code,
          related = {},
        })
        local lsp = d.user_data and d.user_data.lsp or {}
        for _, info in ipairs(lsp.relatedInformation or {}) do
          table.insert(file.diagnostics[#file.diagnostics].related, {
            path = vim.uri_to_fname(info.location.uri),
            line = info.location.range.start.line,
            character = info.location.range.start.character,
            message = info.message,
          })
        end
      end
      table.insert(stage.files, file)
    end
    table.insert(results.stages, stage)
  end

  local function replace(buffer, find, replacement)
    for row, line in ipairs(vim.api.nvim_buf_get_lines(buffer, 0, -1, false)) do
      local column = line:find(find, 1, true)
      if column then
        vim.api.nvim_buf_set_text(buffer, row - 1, column - 1, row - 1, column - 1 + #find,
          { replacement })
        return
      end
    end
    fail('no "' .. find .. '" to replace')
  end

  step('opened', function() end)
  step('level script edited', function()
    replace(level, 'trigger kessler alarm', 'trigger kessler alarms')
  end)
  step('AI script edited', function()
    replace(ai, 'trigger alarm', 'trigger alarms')
  end)
  step('block left open', function()
    -- a block named with a letter above ASCII: the file's byte 0xE9
    vim.api.nvim_buf_set_lines(level, -1, -1, false, { '', '"caf\195\169"', '{', '\tspawn' })
  end)
  step('map changed on disk', function()
    local map = read(dir .. '/village.map'):gsub('"church_gate"', '"church_gate_gone"')
    local file = assert(io.open(dir .. '/village.map', 'wb'))
    file:write(map)
    file:close()
  end)

  vim.lsp.stop_client(client)
  if not vim.wait(10000, function() return exited ~= nil end, 10) then
    fail('the server did not end')
  end
  results.exit_code = exited
end

local ok, message = pcall(run)
if not ok then
  fail(tostring(message))
end
local file = assert(io.open(out, 'w'))
file:write(vim.fn.json_encode(results))
file:close()
vim.cmd('qa!')
