bonuses = 5
