-- wrk script: TakeAGuess.php for the Tri TRI under a made-up name in every request, each name
-- new (thread number and count).
local next_id = 0

function setup(thread)
  thread:set("id", next_id)
  next_id = next_id + 1
end

local sent = 0
local tri = os.getenv("TRI")

request = function()
  sent = sent + 1
  return wrk.format("POST", nil, { ["Content-Type"] = "application/x-www-form-urlencoded" },
    "username=made-up-" .. id .. "-" .. sent .. "&answer=x&tri=" .. tri .. "&timespent=5&hints=0&tries=0")
end
